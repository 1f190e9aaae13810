#include "archive/downloadlogreader.h"

namespace {
// Whether the bytes at `at` follow `pattern`, where '0' stands for any digit
// and '+' for a sign.
bool follows(QByteArrayView log, qsizetype at, QByteArrayView pattern)
{
    if (log.size() - at < pattern.size())
        return false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const char c = log[at + i];
        const char p = pattern[i];
        if (p == '0' ? (c < '0' || c > '9') : p == '+' ? (c != '+' && c != '-') : c != p)
            return false;
    }
    return true;
}
} // namespace

bool startsLogLine(QByteArrayView log, qsizetype at)
{
    static constexpr QByteArrayView Time = "0000-00-00T00:00:00";
    return follows(log, at, Time)
        && (follows(log, at + Time.size(), "Z,") || follows(log, at + Time.size(), "+00:00,"));
}

namespace {
// Splits one record into its fields, undoing the quotes. `at` is where the
// record starts; on return, where the next one starts.
LogRecord nextRecord(QByteArrayView log, qsizetype &at, qsizetype &line)
{
    LogRecord record;
    record.line = line;
    const qsizetype start = at;
    QByteArray field;
    bool quoted = false;
    bool cutInQuotes = false;
    qsizetype end = log.size(); // of the record's bytes
    for (; at < log.size(); ++at) {
        const char c = log[at];
        if (c == '\n')
            ++line;
        // A line cut off inside quotes (a power cut while it was written)
        // ends where the writer started the next line.
        if (quoted && c == '\n' && startsLogLine(log, at + 1)) {
            quoted = false;
            cutInQuotes = true;
        }
        if (quoted) {
            if (c != '"')
                field += c;
            else if (at + 1 < log.size() && log[at + 1] == '"')
                field += log[++at];
            else
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.fields << QString::fromUtf8(field);
            field.clear();
        } else if (c == '\n') {
            end = at;
            if (at > start && log[at - 1] == '\r') {
                --end;
                field.chop(1);
            }
            ++at;
            break;
        } else {
            field += c;
        }
    }
    record.fields << QString::fromUtf8(field);
    record.endsInQuotes = quoted || cutInQuotes;
    record.bytes = log.sliced(start, end - start);
    return record;
}
} // namespace

QByteArrayView LogRecord::body() const
{
    const qsizetype comma = bytes.lastIndexOf(',');
    return comma < 0 ? QByteArrayView() : bytes.first(comma);
}

QByteArrayView LogRecord::chain() const
{
    return bytes.sliced(bytes.lastIndexOf(',') + 1);
}

QList<LogRecord> readLogRecords(QByteArrayView log)
{
    QList<LogRecord> records;
    qsizetype at = 0, line = 1;
    while (at < log.size())
        records << nextRecord(log, at, line);
    return records;
}
