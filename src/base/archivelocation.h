#pragma once
// Where the archive keeps its protocols, as far as the floors below the
// archive need to know it: the setting "ArchiveFolder", empty when archiving
// is off. Whether a path leads into it is documents/archivefolderguard.h;
// the archive itself lives in src/archive.
#include <QString>

// The folder in force; empty when archiving is off.
QString archiveFolderInForce();

// The folder's canonical absolute path, so that "archive/", "./archive" and a
// symbolic link to it are one folder; the path as it is when it cannot be
// resolved.
QString archiveFolderKey(const QString &folder);
// Whether two keys name one folder: by case on Windows, and on the file
// systems archives move to from there.
bool sameFolderKey(const QString &key, const QString &otherKey);
