/*
 * Declares a PollWaiter whose waits end at their deadline, or at once when another thread calls
 * interrupt.
 */
#pragma once
// A PollWaiter on the system clock.
#include "download/pollwaiter.h"

#include <QMutex>
#include <QWaitCondition>

class InterruptibleWait : public PollWaiter
{
public:
    bool waitFor(qint32 milliseconds) override;
    void interrupt() override;

private:
    QMutex m_mutex;
    QWaitCondition m_wakeUp;
    bool m_interrupted = false;
};
