#pragma once
// The names of archived protocols: the local date and time at which the
// download ended and the port it came through, for example
// "2026-12-13_14-05-33_COM1.qvl"; "_2", "_3" ... before the extension when a
// name is taken. Only characters that Windows and Linux both allow.
#include <QDateTime>
#include <QString>

// The port as a part of a file name: every run of characters that a file name
// cannot hold on Windows or Linux becomes one "_", and leading or trailing
// "_", "." and blanks go ("/dev/pts/4" -> "dev_pts_4", "\\.\COM10" -> "COM10").
QString fileNamePart(const QString &port);

// counter 1 gives the plain name; 2 and up add "_counter".
QString archiveFileName(const QDateTime &end, const QString &port, int counter = 1);
