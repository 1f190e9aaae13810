/*
 * Plays the controller end of the line for tests. run reads from a SimulatorLink in 50 ms slices
 * until the stop flag is set or the link is gone, and may echo what it gets. It answers each poll
 * byte according to the script: first ignored polls, then busy replies, then the protocol bytes,
 * sent either paced or in chunks. A transfer may end in a hang-up, or start the script over again.
 * Poll times and transfer-end times are appended under a mutex, and pollTimes and transferEndTimes
 * return copies of them.
 */
#include "simulator/controllersimulator.h"

#include <QElapsedTimer>
#include <QTime>

#include <chrono>
#include <thread>

namespace {
// Bounds how long run takes to notice the stop flag.
constexpr int receiveSlice = 50; // ms between looks at the stop flag
// Unpaced transfers go out in pieces of this many bytes, so the stop flag is checked between them.
constexpr qsizetype fastChunk = 256;
} // namespace

ControllerSimulator::ControllerSimulator(SimulatorLink &link, SimulatorScript script)
    : m_link(link), m_script(std::move(script))
{
}

void ControllerSimulator::run(const std::atomic_bool &stop)
{
    m_clock.start();
    while (!stop) {
        QByteArray bytes;
        switch (m_link.receive(bytes, receiveSlice)) {
        case SimulatorLink::Receive::Gone:
            log(QStringLiteral("the line is gone"));
            return;
        case SimulatorLink::Receive::Nothing:
            continue;
        case SimulatorLink::Receive::Bytes:
            break;
        }
        // The whole received batch is echoed before any poll in it is answered; a failed echo ends
        // run.
        if (m_script.echo && !m_link.send(bytes))
            return;
        for (const char byte : std::as_const(bytes)) {
            // A stray byte is counted and logged but does not end the session.
            if (byte != PollByte) {
                ++m_unexpectedBytes;
                log(QStringLiteral("unexpected byte %1").arg(quint8(byte)));
                continue;
            }
            // Times are in milliseconds since run started its clock.
            notePoll(m_clock.elapsed());
            if (answerPoll(stop) == Outcome::End)
                return;
        }
    }
}

QList<qint64> ControllerSimulator::pollTimes() const
{
    const std::lock_guard lock(m_timesMutex);
    return m_pollTimes;
}

QList<qint64> ControllerSimulator::transferEndTimes() const
{
    const std::lock_guard lock(m_timesMutex);
    return m_transferEndTimes;
}

ControllerSimulator::Outcome ControllerSimulator::answerPoll(const std::atomic_bool &stop)
{
    // Once silent, polls are still timed and logged but never answered.
    if (m_silent)
        return Outcome::GoOn;
    ++m_sessionPolls;
    // Example: quietPolls 2 and busyPolls 3 leave polls 1 and 2 unanswered, answer polls 3 to 5
    // with BusyByte, and start the transfer on poll 6.
    if (m_sessionPolls <= m_script.quietPolls)
        return Outcome::GoOn;
    if (m_sessionPolls <= m_script.quietPolls + m_script.busyPolls)
        return m_link.send(QByteArrayView(&BusyByte, 1)) ? Outcome::GoOn : Outcome::End;
    return transfer(stop);
}

ControllerSimulator::Outcome ControllerSimulator::transfer(const std::atomic_bool &stop)
{
    QByteArrayView bytes = m_script.protocol;
    const bool hangUp = m_script.hangUpAfter >= 0;
    // A negative hangUpAfter sends the whole protocol; a value at or above its size also sends all
    // of it, and then hangs up.
    if (hangUp)
        bytes = bytes.first(qMin(bytes.size(), m_script.hangUpAfter));
    log(QStringLiteral("sending %1 bytes").arg(bytes.size()));
    const bool sent = sendPaced(bytes, stop);
    if (!sent) {
        // The stop flag tells a requested stop apart from a link that refused the bytes.
        log(stop ? QStringLiteral("stopped") : QStringLiteral("the line stopped taking bytes"));
        return Outcome::End;
    }
    {
        const std::lock_guard lock(m_timesMutex);
        m_transferEndTimes.append(m_clock.elapsed());
    }
    ++m_transferCount;
    if (hangUp) {
        m_link.hangUp();
        log(QStringLiteral("hung up after %1 bytes").arg(bytes.size()));
        return Outcome::End;
    }
    log(QStringLiteral("protocol sent"));
    // The next session starts again with the quiet and busy polls.
    m_sessionPolls = 0;
    // With repeat set and transfers 2, the simulator falls silent after the second transfer;
    // transfers 0 sets no limit.
    m_silent = !m_script.repeat || (m_script.transfers > 0 && m_transferCount >= m_script.transfers);
    return Outcome::GoOn;
}

bool ControllerSimulator::sendPaced(QByteArrayView bytes, const std::atomic_bool &stop)
{
    if (m_script.bytesPerSecond <= 0) {
        for (qsizetype at = 0; at < bytes.size(); at += fastChunk)
            if (stop || !m_link.send(bytes.sliced(at, qMin(fastChunk, bytes.size() - at))))
                return false;
        // A stop that arrives after the last chunk still counts as an unfinished send.
        return !stop;
    }
    // Each byte keeps its own moment, so slow sends do not add up to drift.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // Example: 1000 bytes per second gives a 1 ms gap, so byte 5 is due 5 ms after start, however
    // late byte 4 went out.
    const auto gap = std::chrono::nanoseconds(std::chrono::seconds(1)) / m_script.bytesPerSecond;
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        std::this_thread::sleep_until(start + gap * at);
        if (stop || !m_link.send(bytes.sliced(at, 1)))
            return false;
    }
    return true;
}

void ControllerSimulator::notePoll(qint64 elapsed)
{
    qint64 previous = -1;
    {
        const std::lock_guard lock(m_timesMutex);
        if (!m_pollTimes.isEmpty())
            previous = m_pollTimes.last();
        m_pollTimes.append(elapsed);
    }
    // Counts every poll across sessions, unlike m_sessionPolls.
    const int number = ++m_pollCount;
    const QString gap = previous < 0 ? QString() : QStringLiteral(" (+%1 ms)").arg(elapsed - previous);
    log(QStringLiteral("poll %1%2").arg(number).arg(gap));
}

void ControllerSimulator::log(const QString &text) const
{
    // Each line gets a wall-clock prefix to the millisecond.
    if (m_log)
        m_log(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + text);
}
