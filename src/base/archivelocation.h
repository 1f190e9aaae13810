#pragma once
// Where the archive keeps its protocols, as far as the floors below the
// archive need to know it: Save writes nothing there, and the file dialogs
// do not start there for saving. The setting "ArchiveFolder"; empty means
// archiving is off. The archive itself lives in src/archive.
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

// Whether `folder` is the archive folder in force, under whatever path.
bool isArchiveFolder(const QString &folder);
// Whether a file written to `path` would land in the archive folder in force:
// the path names it under another spelling, through a symbolic link to the
// folder, or is itself a link to a file there.
bool isInArchiveFolder(const QString &path);
