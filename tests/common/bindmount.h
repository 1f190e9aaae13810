#pragma once
// A folder reachable under a second path through a bind mount, as an NFS
// export, a container volume or, on Windows, a mapped drive and its UNC path
// make it: no text comparison of the two paths tells they are one folder.
// The mount lives in a mount namespace of the test's own thread, so that it
// never outlives the test, even a crashed one. Needs root (or CAP_SYS_ADMIN);
// ok() says whether it was made.
#include <QDir>
#include <QFile>
#include <QString>

#ifdef Q_OS_WIN
// No bind mounts on Windows: ok() is false and the tests that need one skip.
class BindMount
{
public:
    enum class Access { ReadWrite, ReadOnly };
    BindMount(const QString &, const QString &, Access = Access::ReadWrite) { }
    bool ok() const { return false; }
};
#else
#include <sched.h>
#include <sys/mount.h>

class BindMount
{
public:
    enum class Access { ReadWrite, ReadOnly };

    // A folder mounted over itself read-only is a folder nobody, root
    // included, can create files in: /usr/bin for a user.
    BindMount(const QString &folder, const QString &secondPath, Access access = Access::ReadWrite)
        : m_path(secondPath)
    {
        if (!ownNamespace() || !QDir().mkpath(secondPath))
            return;
        const QByteArray path = QFile::encodeName(secondPath);
        m_mounted = ::mount(QFile::encodeName(folder).constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0;
        if (m_mounted && access == Access::ReadOnly
            && ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            ::umount2(path.constData(), MNT_DETACH);
            m_mounted = false;
        }
    }
    ~BindMount()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    BindMount(const BindMount &) = delete;
    BindMount &operator=(const BindMount &) = delete;

    bool ok() const { return m_mounted; }

private:
    static bool ownNamespace()
    {
        static const bool made = ::unshare(CLONE_NEWNS) == 0
            && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return made;
    }

    QString m_path;
    bool m_mounted = false;
};
#endif
