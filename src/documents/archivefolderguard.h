#pragma once
// Whether a folder is the archive folder in force, or a file written at a
// path would land in it, under whatever path leads there: another spelling,
// a symbolic link, a bind mount, a mapped drive and its UNC path. Folders
// are told apart by what they are (FileIdentity), not by their path's text.
// Save, the file dialogs and the PDF writers keep out of the archive with it.
#include <QString>

// Whether `folder` is the archive folder in force.
bool isArchiveFolder(const QString &folder);
// Whether a file written to `path` would land in the archive folder in force:
// in the folder the path names, or where its symbolic links lead (a link
// whose target does not exist yet included, as a save goes there too).
bool isInArchiveFolder(const QString &path);
