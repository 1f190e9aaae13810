#pragma once
// The line that standard output gets for each event of the station: the
// local time in ISO 8601 with its offset from UTC, then what happened in the
// language in force, for example
//   2026-12-13T14:05:33+01:00 protocol 2026-12-13_14-05-33_COM1.qvl 5123 bytes 87 lines
#include "station/capturestation.h"

#include <QDateTime>
#include <QString>

// What happened, without the time.
QString eventText(const StationEvent &event, const StationSettings &settings);
// The whole line, without its line end.
QString eventLine(const QDateTime &at, const QString &text);
