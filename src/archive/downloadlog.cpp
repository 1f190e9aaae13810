#include "archive/downloadlog.h"

#include "archive/archivechain.h"
#include "archive/archivesettings.h"
#include "archive/loghandover.h"
#include "documents/writecompletely.h"
#include "i18n/stringtable.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStringList>

#include <algorithm>
#include <optional>

QString outcomeName(LoggedOutcome outcome)
{
    switch (outcome) {
    case LoggedOutcome::Completed:
        return QStringLiteral("completed");
    case LoggedOutcome::Broken:
        return QStringLiteral("broken line");
    case LoggedOutcome::Cancelled:
        return QStringLiteral("cancelled");
    case LoggedOutcome::PortLost:
        return QStringLiteral("port lost");
    case LoggedOutcome::PortNotOpened:
        return QStringLiteral("port not opened");
    case LoggedOutcome::WorkingFileFailed:
        return QStringLiteral("working file failed");
    case LoggedOutcome::Stopped:
        return QStringLiteral("stopped");
    case LoggedOutcome::Interrupted:
        return QStringLiteral("interrupted");
    case LoggedOutcome::PortBusy:
        return QStringLiteral("port busy");
    case LoggedOutcome::PortPaused:
        return QStringLiteral("port paused");
    case LoggedOutcome::PortBack:
        return QStringLiteral("port back");
    }
    return {};
}

QString csvField(const QString &text)
{
    static const QString NeedsQuotes = QStringLiteral(",\"\r\n");
    const bool quoted = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return NeedsQuotes.contains(c); })
        || (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quoted)
        return text;
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

namespace {
// A free log is taken at once; another writer holds it for a few milliseconds.
constexpr int LockWaitMs = 15000;
// A lock older than this was left by a writer that ended without unlocking
// (on another computer, whose process cannot be asked).
constexpr int StaleLockMs = 10000;
// Enough for the last line of any log the program writes.
constexpr qint64 TailSize = 1 << 16;

QByteArray csvFields(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &field : fields)
        quoted << csvField(field);
    return quoted.join(QLatin1Char(',')).toUtf8();
}

QByteArray csvLine(const QStringList &fields)
{
    return csvFields(fields) + "\r\n";
}

struct LogTail
{
    QByteArray chain; // the chain value of the last line: the text after its last comma
    bool endsLine = true; // the log ends in a line end
};

// The chain value that the next line continues; zeros for a log that holds
// no line after its header, or no log.
std::optional<LogTail> tailOf(const QString &path, QString *reason)
{
    QFile log(path);
    if (!log.exists())
        return LogTail { zeroChain() };
    if (!log.open(QIODevice::ReadOnly)) {
        *reason = log.errorString();
        return std::nullopt;
    }
    const qint64 size = log.size();
    for (qint64 from = qMax<qint64>(0, size - TailSize);; from = 0) {
        if (!log.seek(from)) {
            *reason = log.errorString();
            return std::nullopt;
        }
        const QByteArray tail = log.read(size - from);
        if (tail.size() != size - from) {
            *reason = log.errorString();
            return std::nullopt;
        }
        QByteArrayView last(tail);
        const bool endsLine = last.endsWith('\n');
        if (endsLine)
            last.chop(last.endsWith("\r\n") ? 2 : 1);
        const qsizetype lineStart = last.lastIndexOf('\n') + 1;
        if (lineStart == 0 && from > 0)
            continue; // a line longer than the tail: read it all
        if (lineStart == 0)
            return LogTail { zeroChain(), endsLine }; // the header alone
        last = last.sliced(lineStart);
        return LogTail { last.sliced(last.lastIndexOf(',') + 1).toByteArray(), endsLine };
    }
}

bool logHoldsChain(const QString &path, const QByteArray &chain)
{
    QFile log(path);
    return log.open(QIODevice::ReadOnly) && log.readAll().contains(',' + chain + "\r\n");
}

// "ArchiveHead" moves on only along the chain: when the line it names has
// gone from this folder's log, it stays where it is, so that verify keeps
// telling that the log was cut short after this computer wrote to it.
void moveHeadOn(const QString &folder, const QString &path, const QByteArray &previous, const QByteArray &chain)
{
    const std::optional<ArchiveHead> head = archiveHead();
    if (head && head->isFor(folder) && head->chain != previous && !logHoldsChain(path, head->chain))
        return;
    setArchiveHead({ chain, archiveFolderKey(folder) });
}
} // namespace

QByteArray downloadLogHeader()
{
    return csvLine({ QStringLiteral("time"), QStringLiteral("port"), QStringLiteral("parameters"),
        QStringLiteral("outcome"), QStringLiteral("bytes received"), QStringLiteral("lines"),
        QStringLiteral("archive file"), QStringLiteral("sha256"), QStringLiteral("chain") });
}

QByteArray unprotectedLogHeader()
{
    return "time,port,parameters,outcome,bytes received,lines,archive file\r\n";
}

QByteArray downloadLogBody(const DownloadLogEntry &entry)
{
    // An explicit offset, so that a line written in summer and one in winter
    // (or on another machine) still say exactly when.
    const QDateTime withOffset = entry.end.toOffsetFromUtc(entry.end.offsetFromUtc());
    return csvFields({ withOffset.toString(Qt::ISODate), entry.port, entry.parameters, outcomeName(entry.outcome),
        QString::number(entry.bytesReceived), QString::number(entry.lines), entry.archiveFile,
        QString::fromLatin1(entry.sha256) });
}

QByteArray downloadLogLine(const DownloadLogEntry &entry, QByteArrayView previousChain)
{
    const QByteArray body = downloadLogBody(entry);
    return body + ',' + chainAfter(previousChain, body) + "\r\n";
}

bool appendToDownloadLog(const QString &folder, const DownloadLogEntry &entry, QString *error)
{
    const QDir dir(folder);
    QLockFile lock(dir.filePath(QString::fromLatin1(DownloadLogLockName)));
    lock.setStaleLockTime(StaleLockMs);
    if (!lock.tryLock(LockWaitMs)) {
        if (error)
            *error = lock.error() == QLockFile::LockFailedError
                ? ResText(1237)
                : ResText(1238).arg(QString::fromLatin1(DownloadLogLockName));
        return false;
    }
    if (!handOverUnprotectedLog(folder, QDate::currentDate(), error))
        return false;

    const QString path = dir.filePath(QString::fromLatin1(DownloadLogName));
    QString reason;
    const std::optional<LogTail> tail = tailOf(path, &reason);
    if (!tail) {
        if (error)
            *error = reason;
        return false;
    }
    QFile file(path);
    // Unbuffered: the whole line goes to the system in one write, whose
    // result tells at once whether all of it was taken.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const qint64 before = file.size();
    // A line left without its end (a power cut while it was written) is not continued.
    const QByteArray start = before == 0 ? downloadLogHeader() : tail->endsLine ? QByteArray() : QByteArray("\r\n");
    const QByteArray body = downloadLogBody(entry);
    const QByteArray chain = chainAfter(tail->chain, body);
    if (!writeCompletely(file, start + body + ',' + chain + "\r\n")) {
        if (error)
            *error = file.errorString();
        file.resize(before); // no half line stays behind
        return false;
    }
    file.close();
    moveHeadOn(folder, path, tail->chain, chain);
    return true;
}
