#pragma once
// Makes a file or a directory refuse writes for this process, root included,
// and gives it back as it was when the guard goes. Permission bits bind
// ordinary users only; where they do not, the file system's immutable
// attribute is set as well (what chattr +i does).
#include <QFileDevice>
#include <QString>

class ReadOnlyGuard
{
public:
    explicit ReadOnlyGuard(const QString &path);
    ~ReadOnlyGuard();
    ReadOnlyGuard(const ReadOnlyGuard &) = delete;
    ReadOnlyGuard &operator=(const ReadOnlyGuard &) = delete;

    // Empty once the path refuses writes; otherwise why it could not be made to.
    QString failure() const { return m_failure; }

private:
    bool refusesWrites() const;
    bool setImmutable(bool on);

    QString m_path;
    QFileDevice::Permissions m_permissions;
    int m_flags = 0; // the attributes before, when the immutable one was set
    bool m_immutable = false;
    QString m_failure;
};
