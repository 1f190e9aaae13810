#pragma once
// Where the help text files are.
#include <QString>

// The directory that holds the help files.
QString helpDirectory();
// Tests keep their help files in a directory of their own; empty restores it.
void setHelpDirectoryForTesting(const QString &dir);
