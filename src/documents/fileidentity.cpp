/*
 * Tells files apart by what they are rather than by their names. On Unix the identity is the
 * device and file number from stat or fstat. On Windows it is the volume serial number and file
 * index of a handle opened with no access, or the case-folded canonical path when the file system
 * numbers no files. text() turns either form into a string for the settings. On Windows
 * ofDescriptor gives nothing.
 */
#include "documents/fileidentity.h"

#include <QFile>
#include <QFileInfo>

QString FileIdentity::text() const
{
    // A canonical identity keeps device and inode at zero, so its path alone names it; otherwise
    // device 2049 with file 131 gives "2049:131".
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
    // stat follows symbolic links, so a link and its target get one identity.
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
#include <QDir>
#include <windows.h>

std::optional<FileIdentity> FileIdentity::ofHandle(void *handle, const QString &path)
{
    BY_HANDLE_FILE_INFORMATION information {};
    if (!GetFileInformationByHandle(HANDLE(handle), &information))
        return std::nullopt;
    // The index comes in two 32-bit halves: high 1 and low 5 give 4294967301.
    const quint64 index = (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    if (index != 0)
        return FileIdentity(information.dwVolumeSerialNumber, index, {});
    // A network file system that numbers no files: the canonical path still
    // finds another spelling of the path and a symbolic link.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    return FileIdentity(0, 0, canonical.toCaseFolded());
}

std::optional<FileIdentity> FileIdentity::ofPath(const QString &path)
{
    // No access asked for: the file's numbers need none. Backup semantics
    // open folders as well.
    const QString native = QDir::toNativeSeparators(path);
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), 0,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
        nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const std::optional<FileIdentity> identity = ofHandle(handle, path);
    // The handle serves only this query and is closed whether or not an identity came back.
    CloseHandle(handle);
    return identity;
}

std::optional<FileIdentity> FileIdentity::ofDescriptor(int)
{
    return std::nullopt;
}
#endif
