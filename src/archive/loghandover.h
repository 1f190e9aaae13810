#pragma once
// A log written before its lines carried hashes stays as it was, under a name
// of its own, and a new log starts: "downloads-before-2026-05-04.csv" for a
// hand-over on 4 May 2026; "_2", "_3" ... before the extension when that name
// is taken, so no file is ever replaced. The files such a log names were
// written before protection: nothing can show whether they were changed.
#include <QDate>
#include <QString>

// Whether `name` is one of the logs handed over.
bool isUnprotectedLogName(const QString &name);
// Whether a log's bytes begin with the header of a log without hashes.
bool isUnprotectedLog(QByteArrayView log);

// Renames the folder's downloads.csv when it is a log without hashes. True
// when there was none to hand over or it was renamed; false with the reason
// otherwise.
bool handOverUnprotectedLog(const QString &folder, const QDate &today, QString *error = nullptr);
