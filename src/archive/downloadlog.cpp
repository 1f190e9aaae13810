#include "archive/downloadlog.h"

#include "documents/writecompletely.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>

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
QByteArray csvLine(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &field : fields)
        quoted << csvField(field);
    return quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
}
} // namespace

QByteArray downloadLogHeader()
{
    return csvLine(
        { QStringLiteral("time"), QStringLiteral("port"), QStringLiteral("parameters"), QStringLiteral("outcome"),
            QStringLiteral("bytes received"), QStringLiteral("lines"), QStringLiteral("archive file") });
}

QByteArray downloadLogLine(const DownloadLogEntry &entry)
{
    // An explicit offset, so that a line written in summer and one in winter
    // (or on another machine) still say exactly when.
    const QDateTime withOffset = entry.end.toOffsetFromUtc(entry.end.offsetFromUtc());
    return csvLine({ withOffset.toString(Qt::ISODate), entry.port, entry.parameters, outcomeName(entry.outcome),
        QString::number(entry.bytesReceived), QString::number(entry.lines), entry.archiveFile });
}

bool appendToDownloadLog(const QString &folder, const DownloadLogEntry &entry, QString *error)
{
    QFile file(QDir(folder).filePath(QString::fromLatin1(DownloadLogName)));
    // Unbuffered: the whole line goes to the system in one write, whose
    // result tells at once whether all of it was taken.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const qint64 before = file.size();
    const QByteArray bytes = (before == 0 ? downloadLogHeader() : QByteArray()) + downloadLogLine(entry);
    if (writeCompletely(file, bytes))
        return true;
    const QString reason = file.errorString();
    file.resize(before); // no half line stays behind
    if (error)
        *error = reason;
    return false;
}
