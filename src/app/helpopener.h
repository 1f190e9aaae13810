#pragma once
// Opens a help text file with the system's viewer, without waiting for it.
#include <QString>
#include <functional>

class QObject;

// The directory that holds the help files.
QString helpDirectory();
// Tests keep their help files in a directory of their own; empty restores it.
void setHelpDirectoryForTesting(const QString &dir);

// Starts the system's viewer on the help file; the path goes to it as an
// argument, never through a shell command line. When no viewer can show the
// file, `missing` runs in `context`'s thread: at once when the opener cannot
// be started, or later when it ends with a failure status within a short
// while (an opener installed without a viewer for text files). An opener
// still running after that while has shown the file and is left running.
void openHelpFile(const QString &path, QObject *context, std::function<void()> missing);
// Tests receive the path here in place of a viewer being started; the
// function's result stands for whether a viewer started. Empty restores it.
void setHelpOpenerForTesting(std::function<bool(const QString &)> opener);
