#include "archive/downloadlogreader.h"

bool startsLogLine(QByteArrayView log, qsizetype at)
{
    static constexpr QByteArrayView Digits = "0000-00-00T00:00:00";
    if (log.size() - at < Digits.size() + 2)
        return false;
    for (qsizetype i = 0; i < Digits.size(); ++i) {
        const char c = log[at + i];
        if (Digits[i] == '0' ? (c < '0' || c > '9') : c != Digits[i])
            return false;
    }
    at += Digits.size();
    if (log[at] == 'Z')
        return log[at + 1] == ',';
    static constexpr QByteArrayView Offset = "+00:00,";
    if (log.size() - at < Offset.size() || (log[at] != '+' && log[at] != '-'))
        return false;
    for (qsizetype i = 1; i < Offset.size(); ++i) {
        const char c = log[at + i];
        if (Offset[i] == '0' ? (c < '0' || c > '9') : c != Offset[i])
            return false;
    }
    return true;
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
