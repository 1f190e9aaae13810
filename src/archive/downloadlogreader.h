#pragma once
// Reads downloads.csv back into its records, as they were written: for
// checking the chain (archiveverifier.h) and for showing the log. A record is
// one line, or more where a quoted field holds a line break; the header is
// the first record. A line end inside quotes that is followed by the start of
// a line (its time and a comma) ends the record: the line before was cut off
// with its quote open, and the writer began a new line after it. The views point into the bytes given, which must outlive
// the records.
#include <QByteArrayView>
#include <QList>
#include <QStringList>

struct LogRecord
{
    qsizetype line = 0; // the line of the file it starts on, counted from 1
    QByteArrayView bytes; // as written, without the line end
    QStringList fields; // unquoted
    bool endsInQuotes = false; // its last field's quote was never closed: a line cut off

    // The bytes before the last comma, which the record's chain value covers.
    QByteArrayView body() const;
    // The text after the last comma: the chain value, in a record as written.
    QByteArrayView chain() const;
};

// Every record; a line end is CR LF or LF, outside quotes.
QList<LogRecord> readLogRecords(QByteArrayView log);

// Whether a line of the log begins at `at`: the time the program writes
// first, "2026-12-13T14:05:33" with "Z" or an offset, then a comma. A record
// always starts on such a line.
bool startsLogLine(QByteArrayView log, qsizetype at);

// The columns of a record that the program writes.
enum class LogColumn { Time, Port, Parameters, Outcome, BytesReceived, Lines, ArchiveFile, Sha256, Chain, Count };
