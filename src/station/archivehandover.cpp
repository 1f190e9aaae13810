#include "station/archivehandover.h"

#include "archive/archivechain.h"
#include "archive/archivename.h"
#include "archive/downloadlog.h"
#include "archive/protocolarchive.h"
#include "documents/protocolformat.h"
#include "documents/regularfile.h"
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
    QFile file;
    QString reason;
    return openRegularFile(file, path, QIODevice::ReadOnly, reason) && file.size() == bytes.size()
        && file.readAll() == bytes;
}


// The archived copy of a protocol that an earlier attempt wrote but could not
// note in the spool: a file under its name (its end and port, any counter)
// that holds exactly the bytes it would write, and that no line of the log
// names (the same text may have come twice within one second).
QString earlierCopy(const QString &folder, const DownloadLogEntry &entry, QByteArrayView stored)
{
    const QByteArray log = downloadLogContent(folder);
    for (int counter = 1; counter <= MostNamesTried; ++counter) {
        const QString name = archiveFileName(entry.end, entry.port, counter);
        const QString path = QDir(folder).filePath(name);
        if (!QFileInfo::exists(path))
            return {};
        if (holds(path, stored) && !log.contains(',' + name.toUtf8() + ','))
            return name;
    }
    return {};
}

// Archives the item's protocol, or finds the copy an earlier attempt made,
// and notes the file's name in the entry.
HandOverResult archive(const QString &folder, Spool &spool, SpoolItem &item)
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
    QString name = item.mayBeArchived ? earlierCopy(folder, item.entry, encoded.bytes) : QString();
    if (name.isEmpty()) {
        const ArchiveResult archived = archiveProtocol(folder, item.text, item.entry.end, item.entry.port);
        if (!archived.ok()) {
            const QString place = QDir::toNativeSeparators(archived.path);
            return failed(HandOverResult::Status::ArchiveFailed,
                archived.reason.isEmpty() ? place : place + QStringLiteral(": ") + archived.reason);
        }
        name = QFileInfo(archived.path).fileName();
    }
    item.entry.archiveFile = name;
    item.entry.sha256 = sha256Hex(encoded.bytes);
    return {};
}
} // namespace

HandOverResult handOver(const QString &archiveFolder, Spool &spool, SpoolItem &item)
{
    HandOverResult result;
    const bool marked = item.stage == SpoolItem::Stage::Logging;
    if (!marked) {
        if (item.hasText) {
            result = archive(archiveFolder, spool, item);
            if (result.status != HandOverResult::Status::Done)
                return result;
        }
        QString reason;
        // A spool that cannot take the mark (a full disk) keeps it in memory
        // instead: the line still goes, and a next attempt in this run knows.
        spool.markLogging(item, &reason);
    }
    if (!marked || !logHoldsEntry(downloadLogContent(archiveFolder), item.entry)) {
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
