#include "documents/fileidentity.h"

#include <QFile>
#include <QFileInfo>

QString FileIdentity::text() const
{
    if (!m_canonical.isEmpty())
        return m_canonical;
    return QString::number(m_device) + QLatin1Char(':') + QString::number(m_inode);
}

#ifdef Q_OS_UNIX
#include <sys/stat.h>

std::optional<FileIdentity> FileIdentity::ofPath(const QString &path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity(quint64(status.st_dev), quint64(status.st_ino), {});
}

std::optional<FileIdentity> FileIdentity::ofDescriptor(int descriptor)
{
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0)
        return std::nullopt;
    return FileIdentity(quint64(status.st_dev), quint64(status.st_ino), {});
}
#else
// Windows gives no file number through the C library; the canonical path
// still finds another spelling of the path and a symbolic link.
std::optional<FileIdentity> FileIdentity::ofPath(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    return FileIdentity(0, 0, canonical.toCaseFolded());
}

std::optional<FileIdentity> FileIdentity::ofDescriptor(int)
{
    return std::nullopt;
}
#endif
