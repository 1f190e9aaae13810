#pragma once
// Opens a help text file with the system's viewer, without waiting for it.
#include <QString>
#include <functional>

// The directory that holds the help files.
QString helpDirectory();
// Tests keep their help files in a directory of their own; empty restores it.
void setHelpDirectoryForTesting(const QString &dir);
// The path goes to the viewer as an argument, never through a shell command line.
bool openHelpFile(const QString &path);
// Tests receive the path here in place of a viewer being started; the
// function's result stands for whether a viewer started. Empty restores it.
void setHelpOpenerForTesting(std::function<bool(const QString &)> opener);
