#pragma once
// Which file or folder a name leads to, so that one file under two names
// (another path, a symbolic or a hard link, a bind mount, a mapped drive and
// its UNC path, a descriptor the process was given) is known as one before
// anything is written into it.
#include <QString>
#include <QtGlobal>
#include <optional>

class FileIdentity
{
public:
    // The file or folder `path` leads to, following symbolic links; nothing
    // when there is none.
    static std::optional<FileIdentity> ofPath(const QString &path);
    // The file behind an open descriptor of this process; nothing where the
    // system cannot tell.
    static std::optional<FileIdentity> ofDescriptor(int descriptor);

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;

    // The identity as text, to be kept where a value stands for the file
    // (the settings): equal for one file, different for two.
    QString text() const;

private:
    FileIdentity(quint64 device, quint64 inode, const QString &canonical)
        : m_device(device)
        , m_inode(inode)
        , m_canonical(canonical)
    {
    }

#ifdef Q_OS_WIN
    static std::optional<FileIdentity> ofHandle(void *handle, const QString &path);
#endif

    // Device and file number (on Windows the volume's serial number and the
    // file index) where the system gives them; elsewhere the canonical path,
    // its case folded as the file system ignores case.
    quint64 m_device = 0;
    quint64 m_inode = 0;
    QString m_canonical;
};
