/*
 * Names the temporary files that archived protocols are written to and removes those left behind.
 * The writing computer and process are part of each name. writerOf reads them back, and abandoned
 * decides by process on this computer and by file age for any other computer.
 * isArchiveTemporaryName accepts only names that writerOf can parse.
 */
#include "archive/archivetemporary.h"

#include "archive/archivename.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#endif

namespace {
const QString Prefix = QStringLiteral(".archiving-");
// Longer than any write of one protocol, even to a slow share.
constexpr qint64 AbandonedAfterSecs = 3600;

QString thisComputer()
{
    return fileNamePart(QSysInfo::machineHostName());
}

bool processRuns(qint64 pid)
{
    // A pid of zero or below, as from an unparsable name, counts as not running.
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    // A handle can still be opened to a process that has exited, so the exit code decides.
    const bool runs = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return runs;
#else
    // Signal 0 only tests whether the process exists; EPERM means it exists under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}

struct Writer
{
    QString computer;
    qint64 pid = 0;
};

// The computer and the process from a temporary's name; nothing for another name.
std::optional<Writer> writerOf(const QString &name)
{
    if (!name.startsWith(Prefix))
        return std::nullopt;
    // A computer name may contain '-', so the pid is taken from the second-last part and the
    // computer from all parts before it: ".archiving-my-pc-1234-0a1b2c3d" gives "my-pc" and 1234.
    const QStringList parts = name.mid(Prefix.size()).split(QLatin1Char('-'));
    bool ok = false;
    const qint64 pid = parts.value(parts.size() - 2).toLongLong(&ok);
    // Fewer than three parts, or a pid that is not a number, means the name is not a temporary.
    if (parts.size() < 3 || !ok)
        return std::nullopt;
    return Writer { parts.mid(0, parts.size() - 2).join(QLatin1Char('-')), pid };
}

bool abandoned(const QFileInfo &file, const Writer &writer, const QDateTime &now)
{
    // This process's own temporaries are never removed; on another computer the file must be more
    // than 3600 seconds past its last change.
    if (writer.computer == thisComputer())
        return writer.pid != QCoreApplication::applicationPid() && !processRuns(writer.pid);
    return file.lastModified().secsTo(now) > AbandonedAfterSecs;
}
} // namespace

QString newArchiveTemporaryPath(const QString &folder)
{
    // The random 32-bit value is padded to 8 hex digits, so two temporaries of one process get
    // different names.
    return QDir(folder).filePath(QStringLiteral("%1%2-%3-%4")
                                     .arg(Prefix, thisComputer())
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

bool isArchiveTemporaryName(const QString &name)
{
    return writerOf(name).has_value();
}

int removeLeftoverTemporaries(const QString &folder, const QDateTime &now)
{
    const QDir dir(folder);
    int removed = 0;
    // The pattern only preselects files; writerOf decides whether a name is really a temporary.
    const QFileInfoList files = dir.entryInfoList({ Prefix + QLatin1Char('*') }, QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        const std::optional<Writer> writer = writerOf(file.fileName());
        if (!writer || !abandoned(file, *writer, now))
            continue;
        // Made read-only before its move (Windows refuses to remove such a file).
        QFile::setPermissions(file.filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // A file that cannot be removed is simply not counted, and a later call may try it again.
        if (QFile::remove(file.filePath()))
            ++removed;
    }
    return removed;
}
