#include "stopsignals.h"

#include <QObject>

#ifdef Q_OS_WIN
#include <QMetaObject>
#include <QSemaphore>

#include <windows.h>
#else
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
QObject *stopContext = nullptr;
std::function<void()> stopCall;

#ifdef Q_OS_WIN
// Windows ends the process once the handler returns from a close, log-off
// or shut-down event: the handler waits until the stop has run to its end
// (a protocol being received may need up to 3 s to fall silent).
QSemaphore stopped;

BOOL WINAPI consoleHandler(DWORD type)
{
    QMetaObject::invokeMethod(
        stopContext, [] { stopCall(); }, Qt::QueuedConnection);
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
        stopped.tryAcquire(1, 4500);
    return TRUE;
}
#else
int wakeUp[2] = { -1, -1 };

void handleSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
}
#endif
} // namespace

void callOnStopRequest(QObject &context, std::function<void()> stop)
{
    stopContext = &context;
#ifdef Q_OS_WIN
    stopCall = std::move(stop);
    SetConsoleCtrlHandler(consoleHandler, TRUE);
#else
    stopCall = std::move(stop);
    if (::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, &context);
    QObject::connect(notifier, &QSocketNotifier::activated, &context, [] {
        char bytes[16];
        while (::read(wakeUp[0], bytes, sizeof bytes) > 0) { }
        stopCall();
    });
    struct sigaction action = {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
#endif
}

void stopRequestHandled()
{
#ifdef Q_OS_WIN
    stopped.release();
#endif
}
