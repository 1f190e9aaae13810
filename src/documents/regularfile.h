#pragma once
// Opening for reading only what holds data of its own: a regular file. A
// FIFO would wait in open() for a writer and a device can be read for ever
// (a protocol replaced by a link to /dev/zero): neither is opened nor read,
// and opening never waits.
#include <QIODevice>

class QFile;
class QString;

// Opens `path`, following links, with `mode` (ReadOnly and its flags) when
// it is a regular file; false with the reason in `error`: the system's, or
// that it is not a regular file. The file keeps no name: rename or remove
// the path through another QFile.
bool openRegularFile(QFile &file, const QString &path, QIODevice::OpenMode mode, QString &error);

// The reason given for a path that is not a regular file, in the user's language.
QString notARegularFileText();
