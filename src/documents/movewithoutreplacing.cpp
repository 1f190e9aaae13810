/*
 * Renames a file only when its new name is free, and reports a taken name apart from other
 * failures, whose system message goes into `reason`. On Windows a single MoveFileExW call does it.
 * Elsewhere the code tries a no-replace rename, then a hard link, then an existence check and a
 * plain rename, moving on only when the file system reports that it lacks the step before.
 */
#include "documents/movewithoutreplacing.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
MoveResult moveWithoutReplacing(const QString &from, const QString &to, QString *reason)
{
    // Without MOVEFILE_REPLACE_EXISTING a taken name fails.
    if (::MoveFileExW(reinterpret_cast<const wchar_t *>(from.utf16()), reinterpret_cast<const wchar_t *>(to.utf16()),
            MOVEFILE_WRITE_THROUGH))
        return MoveResult::Moved;
    const DWORD error = ::GetLastError();
    // Both codes mean the target already exists. MOVEFILE_WRITE_THROUGH makes the call return only
    // once the move has reached the disk.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return MoveResult::NameTaken;
    *reason = qt_error_string(int(error));
    return MoveResult::Failed;
}
#else
namespace {
MoveResult failedWith(int error, QString *reason)
{
    // EEXIST means the target name is taken. Every other error is a failure, described by the
    // system's own message.
    if (error == EEXIST)
        return MoveResult::NameTaken;
    *reason = QString::fromLocal8Bit(std::strerror(error));
    return MoveResult::Failed;
}
} // namespace

MoveResult moveWithoutReplacing(const QString &from, const QString &to, QString *reason)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return MoveResult::Moved;
    // These codes mean the kernel or the file system lacks the flag, so the next step is tried.
    // Any other error, EEXIST included, is final.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return failedWith(errno, reason);
#endif
    // A file system without that rename (some network shares): a second
    // name made in one step, then the first one goes.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return MoveResult::Moved;
    }
    // link refuses an existing target with EEXIST, which failedWith reports as NameTaken. The
    // codes checked here mean the file system has no hard links.
    if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS)
        return failedWith(errno, reason);
    // Neither (FAT): as close as the file system allows.
    if (QFile::exists(to))
        return MoveResult::NameTaken;
    if (::rename(source.constData(), target.constData()) == 0)
        return MoveResult::Moved;
    return failedWith(errno, reason);
}
#endif
