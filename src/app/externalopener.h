#pragma once
// Shows a file or folder with the desktop's own program for it, without
// waiting for that program: the real desktop's openExternally.
#include <QString>

#include <functional>

class QObject;

// The path goes to the opener as an argument, never through a shell command
// line. When nothing can show it, `failed` runs in context's thread while
// context lives: at once when the opener cannot be started, or later when it
// ends with a failure status within a short while (an opener installed
// without a program for that kind of file). An opener still running after
// that while has shown the file and is left running, also when the program
// ends.
void openExternally(const QString &path, QObject &context, std::function<void()> failed);
