#pragma once
// A log written before its lines carried hashes stays as it was, under a name
// of its own, and a new log starts: "downloads-before-2026-05-04.csv" for a
// hand-over on 4 May 2026; "_2", "_3" ... before the extension when that name
// is taken, so no file is ever replaced. The new log's first line records the
// hand-over (outcome "log handed over"): the old log's name, its SHA-256, its
// size and its lines, so that a "before" log planted later is told apart and
// the old log cannot be changed unseen. The files such a log names were
// written before protection: nothing can show whether they were changed.
#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

struct HandedOverLog
{
    QString name; // in the archive folder
    QByteArray sha256; // lowercase hexadecimal
    qint64 bytes = 0;
    qint64 lines = 0; // line ends, the header's included
};

// The day and counter a hand-over gave a log its name with.
struct HandedOverName
{
    QDate day;
    int counter = 1;
};

// Whether `name` is one of the logs handed over.
bool isUnprotectedLogName(const QString &name);
// Its day and counter; nothing for any other name.
std::optional<HandedOverName> handedOverName(const QString &name);
// Whether a log's bytes begin with the header of a log without hashes, after
// a byte-order mark or not, its line ending in CR LF or LF.
bool isUnprotectedLog(QByteArrayView log);

// Renames the folder's downloads.csv when it is a log without hashes, and
// tells in `handedOver` what was handed over. True when there was none to
// hand over or it was handed over; false with the reason otherwise.
bool handOverUnprotectedLog(
    const QString &folder, const QDate &today, std::optional<HandedOverLog> &handedOver, QString *error = nullptr);
// Undoes a hand-over whose first line could not be written: the old log is
// downloads.csv again. False when it could not be.
bool takeBackHandOver(const QString &folder, const HandedOverLog &handedOver);
