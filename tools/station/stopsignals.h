#pragma once
// A stop asked for from outside, brought to the thread that owns `context`
// as a queued call of `stop`: SIGTERM (systemctl stop, kill) and SIGINT
// (Ctrl+C) on Unix; Ctrl+C, Ctrl+Break, closing the console window, logging
// off and shutting down on Windows. The signal handler itself only writes
// one byte to a pipe.
#include <functional>

class QObject;

// Once per process.
void callOnStopRequest(QObject &context, std::function<void()> stop);
// The stop has run to its end: on Windows the system, which ends the process
// as soon as it is told so, may now close it.
void stopRequestHandled();
