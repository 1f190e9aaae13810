/*
 * Turns a download log entry into a JSON object and back, for lines kept on disk until the log
 * takes them. The outcome travels by its name and is looked up again by walking the outcome
 * values. The end time is written in ISO form with milliseconds and its UTC offset. Reading
 * refuses an object whose outcome or end time does not parse, and takes any other missing field as
 * empty or zero.
 */
#include "archive/logentryjson.h"

namespace {
QString timeText(const QDateTime &time)
{
    // Pins the time to its own UTC offset, so the ISO text carries that offset and reading it back
    // gives the same offset rather than the reader's zone.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

std::optional<LoggedOutcome> outcomeNamed(const QString &name)
{
    // Only values from Completed to PortBack are tried, counted as numbers; an outcome outside
    // that range could not be read back.
    for (int value = int(LoggedOutcome::Completed); value <= int(LoggedOutcome::PortBack); ++value) {
        if (outcomeName(LoggedOutcome(value)) == name)
            return LoggedOutcome(value);
    }
    return std::nullopt;
}
} // namespace

QJsonObject logEntryToJson(const DownloadLogEntry &entry)
{
    QJsonObject object {
        { QStringLiteral("end"), timeText(entry.end) },
        { QStringLiteral("port"), entry.port },
        { QStringLiteral("parameters"), entry.parameters },
        { QStringLiteral("outcome"), outcomeName(entry.outcome) },
        { QStringLiteral("bytes"), entry.bytesReceived },
        { QStringLiteral("lines"), entry.lines },
    };
    // The file name and hash are written only when a file was archived; reading an object without
    // them gives empty values for both.
    if (!entry.archiveFile.isEmpty()) {
        object.insert(QStringLiteral("archiveFile"), entry.archiveFile);
        object.insert(QStringLiteral("sha256"), QString::fromLatin1(entry.sha256));
    }
    return object;
}

std::optional<DownloadLogEntry> logEntryFromJson(const QJsonObject &object)
{
    const std::optional<LoggedOutcome> outcome = outcomeNamed(object.value(QStringLiteral("outcome")).toString());
    const QDateTime end = QDateTime::fromString(object.value(QStringLiteral("end")).toString(), Qt::ISODateWithMs);
    // Only an unknown outcome or an unreadable end time refuses the entry; a missing port, count
    // or file just becomes empty or zero.
    if (!outcome || !end.isValid())
        return std::nullopt;
    DownloadLogEntry entry;
    entry.end = end;
    entry.port = object.value(QStringLiteral("port")).toString();
    entry.parameters = object.value(QStringLiteral("parameters")).toString();
    entry.outcome = *outcome;
    entry.bytesReceived = object.value(QStringLiteral("bytes")).toInteger();
    entry.lines = object.value(QStringLiteral("lines")).toInteger();
    entry.archiveFile = object.value(QStringLiteral("archiveFile")).toString();
    entry.sha256 = object.value(QStringLiteral("sha256")).toString().toLatin1();
    return entry;
}
