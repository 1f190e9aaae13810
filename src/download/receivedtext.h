#pragma once
// The download window's progress line, for example "12,345 bytes, 210 lines
// received", with the numbers written as the chosen language writes them.
#include <QString>

QString receivedText(qint64 bytes, qint64 lines);
