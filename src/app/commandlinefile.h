#pragma once
// The one use of the command line: a protocol file to open, as a file manager
// passes it when the user opens a .qvl file with the program.
#include <QString>
#include <QStringList>

// The file named by the first argument that is not an option, as an absolute
// path (relative paths are taken from currentDir); empty when there is none.
// arguments excludes the program name; Qt's own options are already gone.
// Options (starting with "-") are skipped; after "--" every argument counts
// as a file name. A local file URL counts as its path; other URLs are skipped.
QString fileToOpen(const QStringList &arguments, const QString &currentDir);
