/*
 * Keeps log entries that downloads.csv refused as numbered JSON files in a data folder, and writes
 * them later. append() first writes the folder's pending files, then the new entry; on any failure
 * the entry becomes the next numbered file, and a shared timer retries every RetryMs. Each pass
 * reads the files in name order and skips a line the log already holds. Once one line of a folder
 * fails, that folder's later lines wait for the next pass, so their order is kept.
 */
#include "archive/pendingloglines.h"

#include "archive/logentryjson.h"
#include "base/apppaths.h"
#include "documents/disksync.h"
#include "documents/writecompletely.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

namespace {
// Zero-padding makes name order equal number order; for example 9 becomes 000000000009, which
// sorts before 000000000010.
constexpr int NumberWidth = 12;
const QString FolderKey = QStringLiteral("folder");

struct Pending
{
    QString path;
    QString folder;
    DownloadLogEntry entry;
};

QList<Pending> pendingLines()
{
    QList<Pending> lines;
    const QDir dir(PendingLogLines::folder());
    // Sorting by name gives, thanks to the padding, the order in which the lines were kept.
    const QStringList names = dir.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        // An unreadable or damaged file is left out of the list, so it is neither written nor
        // counted as pending by writePending().
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Text that is not JSON gives an empty object, which logEntryFromJson refuses.
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        const std::optional<DownloadLogEntry> entry = logEntryFromJson(object);
        // A damaged file stays for a person to look at.
        if (entry)
            lines << Pending { file.fileName(), object.value(FolderKey).toString(), *entry };
    }
    return lines;
}

bool keep(const QString &folder, const DownloadLogEntry &entry, QString *reason)
{
    const QDir dir(PendingLogLines::folder());
    // On failure, `reason` holds only the folder's path, which append() adds after the log's own
    // reason.
    if (!dir.mkpath(QStringLiteral("."))) {
        *reason = QDir::toNativeSeparators(dir.path());
        return false;
    }
    // One past the highest number in use, starting at 1: with 000000000003.json and
    // 000000000007.json present, the new file is 000000000008.json. A name that does not start
    // with a number counts as 0.
    qint64 next = 1;
    for (const QString &name : dir.entryList({ QStringLiteral("*.json") }, QDir::Files))
        next = qMax(next, name.section(QLatin1Char('.'), 0, 0).toLongLong() + 1);
    QJsonObject object = logEntryToJson(entry);
    object.insert(FolderKey, folder);
    // QSaveFile writes to a temporary and renames it on commit, so a pending file appears complete
    // or not at all.
    QSaveFile file(dir.filePath(QStringLiteral("%1.json").arg(next, NumberWidth, 10, QLatin1Char('0'))));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || !writeCompletely(file, QJsonDocument(object).toJson(QJsonDocument::Compact)) || !file.commit()) {
        *reason = file.errorString();
        return false;
    }
    syncFolder(dir.path());
    return true;
}

bool logHolds(const QString &folder, const DownloadLogEntry &entry)
{
    return logHoldsEntry(downloadLogContent(folder), entry);
}

// Writes the pending lines (of `onlyFolder` when given) in order; false, with
// the reason, when one of them could not be written, the later ones of its
// folder then waiting.
bool writeLines(const QString &onlyFolder = {}, QString *reason = nullptr)
{
    bool all = true;
    QStringList stuck; // folders whose log refused a line: their later lines wait
    for (const Pending &line : pendingLines()) {
        if ((!onlyFolder.isEmpty() && line.folder != onlyFolder) || stuck.contains(line.folder))
            continue;
        if (!logHolds(line.folder, line.entry) && !appendToDownloadLog(line.folder, line.entry, reason)) {
            stuck << line.folder;
            all = false;
            continue;
        }
        // Removed only after the log holds its line; a failed remove leaves the file for the next
        // pass, where logHolds keeps the line from being written twice.
        QFile::remove(line.path);
    }
    return all;
}

void retryLater()
{
    // One timer for the process, parented to the application. QPointer clears itself if the timer
    // is deleted, so a new one is then made. The timer stops once a pass leaves nothing pending,
    // and start() on a running timer restarts its interval.
    static QPointer<QTimer> timer;
    if (!QCoreApplication::instance())
        return;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(PendingLogLines::RetryMs);
        QObject::connect(timer, &QTimer::timeout, [] {
            if (PendingLogLines::writePending() == 0)
                timer->stop();
        });
    }
    timer->start();
}
} // namespace

namespace PendingLogLines {
QString folder()
{
    return AppPaths::dataDir() + QStringLiteral("/pending-log");
}

// When an earlier pending line of this folder still fails, the entry is not tried on the log at
// all but kept as a file behind it.
bool append(const QString &folder, const DownloadLogEntry &entry, QString *reason, bool *kept)
{
    *kept = false;
    // In the order they came: none after a line still waiting.
    if (writeLines(folder, reason) && appendToDownloadLog(folder, entry, reason))
        return true;
    // When even keeping fails, both reasons are reported, joined by CR LF.
    QString notKept;
    *kept = keep(folder, entry, &notKept);
    if (*kept)
        retryLater();
    else
        *reason += QStringLiteral("\r\n") + notKept;
    return false;
}

int writePending()
{
    // The result of writeLines is not used; the count of readable files left is the answer.
    writeLines();
    return int(pendingLines().size());
}

void resume()
{
    if (writePending() > 0)
        retryLater();
}
} // namespace PendingLogLines
