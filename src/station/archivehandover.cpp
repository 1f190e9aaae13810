#include "station/archivehandover.h"

#include "archive/archivechain.h"
#include "archive/archivename.h"
#include "archive/downloadlog.h"
#include "archive/protocolarchive.h"
#include "documents/protocolformat.h"
#include "station/spool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// More protocols than this ending in one second would be a fault elsewhere.
constexpr int MostNamesTried = 1000;

HandOverResult failed(HandOverResult::Status status, const QString &reason)
{
    HandOverResult result;
    result.status = status;
    result.reason = reason;
    return result;
}

bool holds(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() == bytes.size() && file.readAll() == bytes;
}

QByteArray logOf(const QString &folder)
{
    QFile log(QDir(folder).filePath(QString::fromLatin1(DownloadLogName)));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

struct EarlierCopy
{
    QString name;
    bool logged = false; // its line is in the log too
};

// The archived copy of a protocol that an earlier attempt wrote but could not
// note in the spool: a file under its name (its end and port, any counter)
// that holds exactly the bytes it would write, and that no other protocol's
// line names (the same text may have come twice within one second).
std::optional<EarlierCopy> earlierCopy(const QString &folder, const DownloadLogEntry &entry, QByteArrayView stored)
{
    const QByteArray log = logOf(folder);
    for (int counter = 1; counter <= MostNamesTried; ++counter) {
        const QString name = archiveFileName(entry.end, entry.port, counter);
        if (!QFileInfo::exists(QDir(folder).filePath(name)))
            return std::nullopt;
        if (!holds(QDir(folder).filePath(name), stored))
            continue;
        DownloadLogEntry named = entry;
        named.archiveFile = name;
        named.sha256 = sha256Hex(stored);
        if (logHoldsEntry(log, named))
            return EarlierCopy { name, true };
        if (!log.contains(',' + name.toUtf8() + ','))
            return EarlierCopy { name, false };
    }
    return std::nullopt;
}

// Archives the item's protocol, or finds the copy an earlier attempt made,
// and notes the file's name in the entry; `logged` tells whether its line is
// in the log already.
HandOverResult archive(const QString &folder, Spool &spool, SpoolItem &item, bool &logged)
{
    const ProtocolEncoding encoded = ProtocolFormat::encode(item.text);
    if (encoded.unstorable) {
        // As the Download command does: logged without a file. The text
        // stays in the spool's folder of such protocols.
        HandOverResult result;
        QString reason;
        result.keptText = spool.keepAsText(item, &reason);
        if (result.keptText.isEmpty())
            return failed(HandOverResult::Status::SpoolFailed, reason);
        result.unstorable = *encoded.unstorable;
        return result;
    }
    // Looked for only then: a protocol received twice in one second is two files.
    const std::optional<EarlierCopy> earlier
        = item.mayBeArchived ? earlierCopy(folder, item.entry, encoded.bytes) : std::nullopt;
    QString name;
    if (earlier) {
        name = earlier->name;
        logged = earlier->logged;
    } else {
        const ArchiveResult archived = archiveProtocol(folder, item.text, item.entry.end, item.entry.port);
        if (!archived.ok()) {
            const QString place = QDir::toNativeSeparators(archived.path);
            return failed(HandOverResult::Status::ArchiveFailed,
                archived.reason.isEmpty() ? place : place + QStringLiteral(": ") + archived.reason);
        }
        name = QFileInfo(archived.path).fileName();
        logged = false;
    }
    item.entry.archiveFile = name;
    item.entry.sha256 = sha256Hex(encoded.bytes);
    return {};
}
} // namespace

HandOverResult handOver(const QString &archiveFolder, Spool &spool, SpoolItem &item)
{
    HandOverResult result;
    // Whether an earlier attempt may have written the line already.
    bool mayBeLogged = item.stage == SpoolItem::Stage::Logging || item.mayBeArchived;
    if (item.stage == SpoolItem::Stage::Waiting) {
        if (item.hasText) {
            result = archive(archiveFolder, spool, item, mayBeLogged);
            if (result.status != HandOverResult::Status::Done)
                return result;
        }
        QString reason;
        // A spool that cannot take the note (a full disk) keeps nothing back:
        // the line still goes, and the next attempt looks before it writes.
        if (!spool.markLogging(item, &reason))
            spool.noteMayBeArchived(item);
    }
    if (!mayBeLogged || !logHoldsEntry(logOf(archiveFolder), item.entry)) {
        QString reason;
        if (!appendToDownloadLog(archiveFolder, item.entry, &reason)) {
            const QString log = QDir::toNativeSeparators(QDir(archiveFolder).filePath(DownloadLogName));
            return failed(HandOverResult::Status::ArchiveFailed, log + QStringLiteral(": ") + reason);
        }
    }
    QString reason;
    if (!spool.remove(item, &reason))
        return failed(HandOverResult::Status::SpoolFailed, reason);
    return result;
}
