/*
 * Flushes a file's written data, or a folder's entries, to the disk with the platform's call.
 */
#include "documents/disksync.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

bool syncToDisk(QFile &file)
{
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#else
    // fdatasync leaves out metadata such as timestamps that reading the data back does not need.
    return ::fdatasync(file.handle()) == 0;
#endif
}

bool syncFolder(const QString &folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder); // NTFS keeps its directory entries with the file's own flush
    return true;
#else
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The descriptor is closed whatever fsync reports.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
#endif
}
