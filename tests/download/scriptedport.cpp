/*
 * Plays back scripted serial answers against a fake clock that moves only when the code under test
 * waits or reads. Each readByte consumes the next scripted answer and charges the read's time-out
 * or the answer's delay to the clock; the beforeWait and duringRead hooks let a test act at a
 * chosen wait or read.
 */
#include "scriptedport.h"

bool FakeClock::waitFor(qint32 milliseconds)
{
    // The index passed is the count before this wait is recorded, so it runs even for a wait that
    // an interrupt then fails.
    if (beforeWait)
        beforeWait(int(waits.size()));
    // Once interrupted, every later wait fails at once, unrecorded and costing no time.
    if (m_interrupted)
        return false;
    waits.append(milliseconds);
    m_now += milliseconds;
    return true;
}

ScriptedPort::ScriptedPort(FakeClock *clock)
    : m_clock(clock)
{
}

void ScriptedPort::answerByte(quint8 byte, qint64 afterMs)
{
    m_answers.append({ ReadResult::Byte, byte, afterMs });
}

void ScriptedPort::answerBytes(QByteArrayView bytes)
{
    for (char byte : bytes)
        answerByte(quint8(byte));
}

void ScriptedPort::answerNothing()
{
    m_answers.append({ ReadResult::TimedOut, 0, 0 });
}

void ScriptedPort::answerGone()
{
    m_answers.append({ ReadResult::DeviceGone, 0, 0 });
}

void ScriptedPort::setReadTimeout(qint32 milliseconds)
{
    m_timeout = milliseconds;
    timeouts.append({ m_clock ? m_clock->now() : 0, milliseconds });
}

bool ScriptedPort::writeByte(quint8 byte)
{
    written.append(char(byte));
    writeTimes.append(m_clock ? m_clock->now() : 0);
    return true;
}

ReadResult ScriptedPort::readByte(quint8 &byte)
{
    if (duringRead)
        duringRead(reads);
    ++reads;
    // An exhausted script times out, charging the full time-out.
    if (m_next >= m_answers.size()) {
        elapse(m_timeout);
        return ReadResult::TimedOut;
    }
    Answer &answer = m_answers[m_next];
    if (answer.result == ReadResult::TimedOut) {
        ++m_next;
        elapse(m_timeout);
        return ReadResult::TimedOut;
    }
    // A byte due after 2500 ms with a 1000 ms time-out gives two time-outs (leaving 1500, then
    // 500), and the third read returns it after 500 ms; a delay equal to the time-out also times
    // out once, leaving 0.
    if (answer.afterMs >= m_timeout && answer.result == ReadResult::Byte) {
        // The byte comes later than this read waits.
        answer.afterMs -= m_timeout;
        elapse(m_timeout);
        return ReadResult::TimedOut;
    }
    ++m_next;
    elapse(answer.afterMs);
    if (answer.result == ReadResult::Byte) {
        byte = answer.byte;
        lastByteAt = m_clock ? m_clock->now() : 0;
    }
    return answer.result;
}

void ScriptedPort::elapse(qint64 milliseconds)
{
    if (m_clock)
        m_clock->advance(milliseconds);
}
