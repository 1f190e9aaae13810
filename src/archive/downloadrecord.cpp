/*
 * Archives and logs one finished download into the archive folder, returning the messages the user
 * must see. keepDownloadRecord does nothing while no folder is set, and writes nothing while the
 * folder is not a directory. Otherwise it builds the log entry, first lets archiveReceivedText
 * archive the working file's text when the download brought any, and then hands the entry to
 * PendingLogLines::append. That order lets the entry's line count, archive file name and hash be
 * filled in before the entry is written. Each problem found on the way becomes a separate
 * paragraph of the returned text.
 */
#include "archive/downloadrecord.h"

#include "archive/archivesettings.h"
#include "archive/pendingloglines.h"
#include "archive/protocolarchive.h"
#include "documents/workingfile.h"
#include "i18n/stringtable.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {
const QString LineBreak = QStringLiteral("\r\n");

QString fileAndReason(const QString &path, const QString &reason)
{
    const QString file = QDir::toNativeSeparators(path);
    // With an empty reason only the native path is shown; otherwise the reason follows it on a
    // line of its own.
    return reason.isEmpty() ? file : file + LineBreak + reason;
}

QString archiveProblem(const ArchiveResult &result)
{
    // An unstorable text is reported by its line and column; every other failure names the file
    // and the reason.
    if (result.status == ArchiveResult::Status::Unstorable)
        return ResText(1157).arg(result.position.line).arg(result.position.column);
    return ResText(1156).arg(fileAndReason(result.path, result.reason));
}

// Archives the text the download left in the working file, and notes its
// lines and the archive file's name in the entry. Returns what went wrong;
// empty when the protocol was archived.
QString archiveReceivedText(const QString &folder, const FinishedDownload &download, DownloadLogEntry &entry)
{
    QString reason;
    const std::optional<QByteArray> text = readWorkingFile(&reason);
    if (!text)
        return ResText(1156).arg(fileAndReason(WorkingFile(), reason));
    // The lines are counted before archiving, so a failed archive still logs the line count, with
    // the file name and hash left empty.
    entry.lines = countLines(*text);
    const ArchiveResult archived = archiveProtocol(folder, *text, download.end, download.port);
    if (!archived.ok())
        return archiveProblem(archived);
    entry.archiveFile = QFileInfo(archived.path).fileName();
    entry.sha256 = archived.sha256;
    return {};
}
} // namespace

bool broughtText(const FinishedDownload &download)
{
    switch (download.outcome) {
    case LoggedOutcome::Completed:
    case LoggedOutcome::Broken:
    case LoggedOutcome::Stopped:
    case LoggedOutcome::Interrupted:
        return true;
    case LoggedOutcome::WorkingFileFailed:
        return download.bytesReceived > 0; // none when the file could not even be created
    case LoggedOutcome::Cancelled:
    case LoggedOutcome::PortLost:
    case LoggedOutcome::PortNotOpened:
    case LoggedOutcome::PortBusy:
    case LoggedOutcome::PortPaused:
    case LoggedOutcome::PortBack:
    case LoggedOutcome::LogHandedOver:
        break;
    }
    return false;
}

QString keepDownloadRecord(const FinishedDownload &download)
{
    const QString folder = archiveFolder();
    // Archiving is off: nothing is logged and there is nothing to tell.
    if (folder.isEmpty())
        return {};
    const bool withText = broughtText(download);
    // The folder has gone: neither the protocol nor the log line is written, and a download with
    // text adds a further message.
    if (!QFileInfo(folder).isDir()) {
        QString text = ResText(1160).arg(QDir::toNativeSeparators(folder));
        return withText ? text + LineBreak + ResText(1161) : text;
    }

    // The line count, archive file and hash start empty; a download without text is logged that
    // way.
    DownloadLogEntry entry { download.end, download.port, download.parameters, download.outcome, download.bytesReceived,
        0, QString(), QByteArray() };
    QStringList problems;
    const QString archiveTrouble = withText ? archiveReceivedText(folder, download, entry) : QString();
    if (!archiveTrouble.isEmpty())
        problems << archiveTrouble;

    QString reason;
    bool kept = false;
    // The message chosen depends on what append reports in kept.
    if (!PendingLogLines::append(folder, entry, &reason, &kept))
        problems << ResText(kept ? 1303 : 1158)
                        .arg(fileAndReason(QDir(folder).filePath(QString::fromLatin1(DownloadLogName)), reason));
    // This message comes after the log's problem whenever archiving failed.
    if (!archiveTrouble.isEmpty())
        problems << ResText(1161);
    // Problems are parted by a blank line; no problems give an empty text.
    return problems.join(LineBreak + LineBreak);
}
