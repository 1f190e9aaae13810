#pragma once
// A log entry kept on the disk until its line is written (the station's
// spool, the program's pending lines) as a JSON object. Times keep their
// offset and milliseconds, so that the line and the archive name come out
// as they would have at once.
#include "archive/downloadlog.h"

#include <QJsonObject>

#include <optional>

QJsonObject logEntryToJson(const DownloadLogEntry &entry);
// Nothing for an object that holds no entry (damaged, from another program).
std::optional<DownloadLogEntry> logEntryFromJson(const QJsonObject &object);
