#include "archive/downloadlog.h"

#include "archive/archivechain.h"
#include "archive/archivesettings.h"
#include "archive/downloadlogreader.h"
#include "archive/loghandover.h"
#include "documents/regularfile.h"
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
    case LoggedOutcome::LogHandedOver:
        return QStringLiteral("log handed over");
    }
    return {};
}

QString csvField(const QString &text)
{
    static const QString NeedsQuotes = QStringLiteral(",\"\r\n");
    static const QString FormulaStarts = QStringLiteral("=+-@");
    // A spreadsheet would run such a cell as a formula; the apostrophe keeps it text.
    const bool formula = !text.isEmpty() && FormulaStarts.contains(text.front());
    const bool quoted = formula
        || std::any_of(text.cbegin(), text.cend(), [](QChar c) { return NeedsQuotes.contains(c); })
        || (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quoted)
        return text;
    QString doubled = formula ? QLatin1Char('\'') + text : text;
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

// The chain value of the log's last record as a reader finds it, read from
// the start.
std::optional<LogTail> lastRecordOf(QFile &log, bool endsLine, QString *reason)
{
    if (!log.seek(0)) {
        *reason = log.errorString();
        return std::nullopt;
    }
    const QByteArray all = log.readAll();
    if (log.error() != QFileDevice::NoError) {
        *reason = log.errorString();
        return std::nullopt;
    }
    const QList<LogRecord> records = readLogRecords(all);
    if (records.size() < 2)
        return LogTail { zeroChain(), endsLine };
    return LogTail { records.last().chain().toByteArray(), endsLine };
}

// The chain value that the next line continues; zeros for a log that holds
// no line after its header, or no log.
std::optional<LogTail> tailOf(const QString &path, QString *reason)
{
    if (!QFile::exists(path))
        return LogTail { zeroChain() };
    QFile log;
    if (!openRegularFile(log, path, QIODevice::ReadOnly, *reason))
        return std::nullopt;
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
        if (!startsLogLine(last, lineStart))
            return lastRecordOf(log, endsLine, reason); // a torn line or a field with a line break
        last = last.sliced(lineStart);
        return LogTail { last.sliced(last.lastIndexOf(',') + 1).toByteArray(), endsLine };
    }
}

bool logHoldsChain(const QString &path, const QByteArray &chain)
{
    QFile log;
    QString reason;
    return openRegularFile(log, path, QIODevice::ReadOnly, reason) && log.readAll().contains(',' + chain + "\r\n");
}

// "ArchiveHead" moves on only along the chain: when the line it names has
// gone from this folder's log, it stays where it is, so that verify keeps
// telling that the log was cut short after this computer wrote to it.
void moveHeadOn(const QString &folder, const QString &path, const QByteArray &previous, const QByteArray &chain)
{
    const std::optional<ArchiveHead> head = archiveHeadFor(folder);
    if (head && head->chain != previous && !logHoldsChain(path, head->chain))
        return;
    setArchiveHead(folder, chain);
}

// The line that starts a log after a hand-over: the old log's name and SHA-256.
QByteArray handOverBody(const HandedOverLog &handedOver)
{
    return downloadLogBody({ QDateTime::currentDateTime(), QString(), QString(), LoggedOutcome::LogHandedOver,
        handedOver.bytes, handedOver.lines, handedOver.name, handedOver.sha256 });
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

bool logHoldsEntry(QByteArrayView log, const DownloadLogEntry &entry)
{
    return log.contains('\n' + downloadLogBody(entry) + ',');
}

QByteArray downloadLogContent(const QString &folder)
{
    QFile log;
    QString reason;
    const QString path = QDir(folder).filePath(QString::fromLatin1(DownloadLogName));
    return openRegularFile(log, path, QIODevice::ReadOnly, reason) ? log.readAll() : QByteArray();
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
    std::optional<HandedOverLog> handedOver;
    if (!handOverUnprotectedLog(folder, QDate::currentDate(), handedOver, error))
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
    QByteArray lines = before == 0 ? downloadLogHeader() : tail->endsLine ? QByteArray() : QByteArray("\r\n");
    QByteArray previous = tail->chain;
    const auto addLine = [&](const QByteArray &body) {
        previous = chainAfter(previous, body);
        lines += body + ',' + previous + "\r\n";
    };
    if (handedOver)
        addLine(handOverBody(*handedOver));
    addLine(downloadLogBody(entry));
    if (!writeCompletely(file, lines)) {
        if (error)
            *error = file.errorString();
        file.resize(before); // no half line stays behind
        file.close();
        if (handedOver)
            takeBackHandOver(folder, *handedOver);
        return false;
    }
    file.close();
    moveHeadOn(folder, path, tail->chain, previous);
    return true;
}
