/*
 * Implements PollWaiter with a flag and a wait condition guarded by one mutex. waitFor sleeps
 * until its deadline passes or interrupt sets the flag and wakes every waiter.
 */
#include "download/interruptiblewait.h"

#include <QDeadlineTimer>

bool InterruptibleWait::waitFor(qint32 milliseconds)
{
    // The deadline is fixed before the loop, so waking and waiting again never stretches the total
    // wait.
    const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
    QMutexLocker lock(&m_mutex);
    // Spurious wake-ups end no wait early.
    while (!m_interrupted && !deadline.hasExpired())
        m_wakeUp.wait(&m_mutex, deadline);
    // Reaching the deadline without an interrupt returns true.
    return !m_interrupted;
}

void InterruptibleWait::interrupt()
{
    QMutexLocker lock(&m_mutex);
    // The flag is set under the mutex, so a waiter that has just tested it cannot miss the
    // wake-up. Nothing here clears it, so every later wait returns false at once.
    m_interrupted = true;
    m_wakeUp.wakeAll();
}
