#include "download/downloadsession.h"

#include "documents/workingfile.h"
#include "serial/downloadport.h"
#include "download/lineassembler.h"
#include "download/pollwaiter.h"

#include <chrono>

namespace {
constexpr quint8 NotStartedQuote = 34;

// The controller never begins a protocol with the poll byte: a 17 read back
// is the line echoing the poll (a loop-back plug, a miswired adapter).
bool startsTransfer(ReadResult read, quint8 byte)
{
    return read == ReadResult::Byte && byte != 0 && byte != NotStartedQuote && byte != PollByte;
}
} // namespace

qint32 pollIntervalFor(double r)
{
    return qint32(50.0 * r + 100.0);
}

quint32 clockSeed()
{
    // Nanoseconds: two windows opened within the same millisecond still get
    // seeds of their own.
    using namespace std::chrono;
    const auto now = quint64(duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count());
    return quint32(now ^ (now >> 32));
}

DownloadSession::DownloadSession(
    DownloadPort &port, PollWaiter &waiter, QIODevice &workingFile, DownloadObserver &observer, quint32 seed)
    : m_port(port)
    , m_waiter(waiter)
    , m_workingFile(workingFile)
    , m_observer(observer)
    , m_random(seed)
{
}

DownloadResult DownloadSession::run()
{
    DownloadResult result;
    quint8 firstByte = 0;
    if (pollUntilStarted(firstByte, result))
        receive(firstByte, result);
    return result;
}

bool DownloadSession::pollUntilStarted(quint8 &firstByte, DownloadResult &result)
{
    // The read time-out stays at the first interval; later intervals only
    // set the pause before the next poll.
    const qint32 firstInterval = drawInterval();
    m_port.setReadTimeout(firstInterval);
    qint32 pause = firstInterval;
    for (;;) {
        if (!m_waiter.waitFor(pause) || m_phase == Phase::Cancelled)
            return false;
        setBar(m_bar == 0 ? BarMaximum : 0);
        m_port.writeByte(PollByte);
        const ReadResult read = m_port.readByte(firstByte);
        if (read == ReadResult::DeviceGone) {
            // A vanished adapter never answers again: polling on would only
            // hide that from the user.
            if (leavePolling()) {
                result.outcome = DownloadOutcome::PortLost;
                result.failureReason = m_port.failureReason();
            }
            return false;
        }
        if (startsTransfer(read, firstByte))
            return beginReceiving();
        if (m_phase == Phase::Cancelled)
            return false;
        pause = drawInterval();
    }
}

void DownloadSession::receive(quint8 firstByte, DownloadResult &result)
{
    m_observer.receivingStarted();
    m_port.setReadTimeout(SilenceTimeout);
    LineWriter writer(m_workingFile);
    LineAssembler assembler(writer);
    assembler.start();

    quint8 byte = firstByte;
    ReadResult read = ReadResult::Byte;
    while (read == ReadResult::Byte) {
        setBar((m_bar + 1) % BarMaximum);
        assembler.feed(byte);
        ++result.bytesReceived;
        m_observer.receivedSoFar(result.bytesReceived, assembler.linesWritten());
        // The byte that the read under way brought when abort() came is kept.
        if (m_aborted)
            break;
        read = m_port.readByte(byte);
    }
    assembler.finish();
    m_observer.receivedSoFar(result.bytesReceived, assembler.linesWritten());

    result.outcome = read == ReadResult::DeviceGone ? DownloadOutcome::Broken : DownloadOutcome::Completed;
    if (read == ReadResult::DeviceGone)
        result.failureReason = m_port.failureReason();
    result.stopped = read == ReadResult::Byte;
    result.fileWriteFailed = !writer.ok();
    result.lineBuffer = assembler.lineBuffer().toByteArray();
    result.lines = assembler.linesWritten();
}

bool DownloadSession::requestCancel()
{
    Phase expected = Phase::Polling;
    if (!m_phase.compare_exchange_strong(expected, Phase::Cancelled))
        return false;
    m_waiter.interrupt();
    return true;
}

void DownloadSession::abort()
{
    m_aborted = true;
    requestCancel();
}

bool DownloadSession::beginReceiving()
{
    // The controller is sending already: a Cancel pressed during this read
    // must not throw its protocol away. Only a window going away stops it.
    if (m_aborted)
        return false;
    m_phase = Phase::Receiving;
    return true;
}

bool DownloadSession::leavePolling()
{
    // A line lost and a Cancel may come at the same moment: exactly one wins.
    Phase expected = Phase::Polling;
    return m_phase.compare_exchange_strong(expected, Phase::Receiving);
}

qint32 DownloadSession::drawInterval()
{
    return pollIntervalFor(m_random.generateDouble());
}

void DownloadSession::setBar(int value)
{
    m_bar = value;
    m_observer.barChanged(value);
}
