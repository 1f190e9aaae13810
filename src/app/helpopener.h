#pragma once
// Opens a help text file with the system's viewer, without waiting for it.
#include <QString>

// The directory that holds the help files.
QString helpDirectory();
// The path goes to the viewer as an argument, never through a shell command line.
bool openHelpFile(const QString &path);
