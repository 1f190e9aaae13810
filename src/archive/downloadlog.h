#pragma once
// downloads.csv in the archive folder: one line for every download while
// archiving is on. Comma-separated, UTF-8, a header line when the file is
// new, fields quoted where a spreadsheet program needs it. Each line goes to
// the file in one write and is taken back if the file took only part of it,
// so the log never holds half a line. Its last two fields are the archived
// file's SHA-256 and the chain value (archivechain.h).
//
// Appending: lock -> hand an old log over (loghandover.h) -> the last line's
// chain value -> write the new line (after the hand-over's line when the log
// starts anew) -> move this folder's "ArchiveHead" on -> unlock.
// The lock (downloads.csv.lock beside the log) keeps the program and a
// capture station writing to one folder on one linear chain.
#include <QDateTime>
#include <QString>

inline constexpr char DownloadLogName[] = "downloads.csv";
inline constexpr char DownloadLogLockName[] = "downloads.csv.lock";

enum class LoggedOutcome {
    Completed,
    Broken,
    Cancelled,
    PortLost,
    PortNotOpened,
    WorkingFileFailed,
    // The capture station's: a protocol cut short by its stop, one left by a
    // run that ended without a stop (power cut, kill), and the port's states.
    Stopped,
    Interrupted,
    PortBusy,
    PortPaused, // lent to a download of the program on the same computer
    PortBack,
    // The first line of a log that took over from one without hashes (loghandover.h).
    LogHandedOver,
};

struct DownloadLogEntry
{
    QDateTime end; // when the download ended
    QString port;
    QString parameters;
    LoggedOutcome outcome = LoggedOutcome::Completed;
    qint64 bytesReceived = 0;
    qint64 lines = 0;
    QString archiveFile; // the archived file's name; empty when none was written
    QByteArray sha256; // the archived file's SHA-256 in hexadecimal; empty when none was written
};

// Fixed English words, so that a log kept across runs in several languages
// still sorts and filters as one.
QString outcomeName(LoggedOutcome outcome);

// A field as CSV needs it: quoted, with quotes doubled, when it holds a
// comma, a quote, a line break or leading or trailing blanks; quoted after an
// apostrophe when it begins with "=", "+", "-" or "@", which a spreadsheet
// would run as a formula. Lines written before the apostrophe stay as they are.
QString csvField(const QString &text);

QByteArray downloadLogHeader();
// The header of logs written before the lines carried hashes.
QByteArray unprotectedLogHeader();
// ISO 8601 time with the offset from UTC, then the other fields up to the
// file's hash: the bytes that the chain value covers.
QByteArray downloadLogBody(const DownloadLogEntry &entry);
// Whether a log's bytes hold a line of the entry: its fields up to the hash,
// whatever chain value follows them.
bool logHoldsEntry(QByteArrayView log, const DownloadLogEntry &entry);
// The log of `folder` as it stands; empty when there is none or it is no regular file.
QByteArray downloadLogContent(const QString &folder);
// The whole line after a line whose chain value is `previousChain`; ends in CR LF.
QByteArray downloadLogLine(const DownloadLogEntry &entry, QByteArrayView previousChain);

// Appends the entry's line (after the header when the file is new or empty).
// False with the reason when the line could not be written whole.
bool appendToDownloadLog(const QString &folder, const DownloadLogEntry &entry, QString *error = nullptr);
