#pragma once
// The pause between two polls. Cancel must end it at once, so it is a wait
// that another thread can break off, not a sleep.
#include <QtGlobal>

class PollWaiter
{
public:
    virtual ~PollWaiter() = default;

    // Waits the given time; false when interrupted (also when interrupt()
    // came before the wait began).
    virtual bool waitFor(qint32 milliseconds) = 0;
    // Any thread; ends the current and every later wait at once.
    virtual void interrupt() = 0;
};
