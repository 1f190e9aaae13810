#pragma once
// Waiting until written bytes and new names are on the disk, so that a power
// cut finds them there.
#include <QString>

class QFile;

// Waits until what was written to the file is on the disk. False when the
// system says it could not be.
bool syncToDisk(QFile &file);
// The same for a folder's entries: a file created, renamed or removed in it.
bool syncFolder(const QString &folder);
