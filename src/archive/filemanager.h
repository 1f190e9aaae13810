#pragma once
// Shows a folder in the system's file manager without waiting for it.
#include <QString>
#include <functional>

class QObject;

// failed runs, with context still alive, when no file manager could show the
// folder: no opener could be started, or it gave up with a failure status.
void showInFileManager(const QString &folder, QObject &context, std::function<void()> failed);
