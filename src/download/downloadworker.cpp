#include "download/downloadworker.h"

#include <QThread>

namespace {
// About 40 bar updates a second: smooth to the eye, cheap for the event loop.
constexpr int ReportEveryMs = 25;
// Numbers that change faster than this cannot be read.
constexpr qint64 CountsEveryMs = 100;
// A pause between bytes shorter than this is the line's pace, not its end.
constexpr qint64 QuietAfterMs = 500;
} // namespace

DownloadWorker::DownloadWorker(DownloadPort &port, QIODevice &workingFile, quint32 seed, QObject *parent)
    : QObject(parent)
    , m_session(port, m_waiter, workingFile, *this, seed)
{
    m_pickUp.setInterval(ReportEveryMs);
    m_pickUp.setTimerType(Qt::PreciseTimer); // the last value within one interval
    connect(&m_pickUp, &QTimer::timeout, this, &DownloadWorker::pickUpProgress);
    // Both come from the session's thread; the timer runs in the window's.
    connect(this, &DownloadWorker::transferStarted, &m_pickUp, qOverload<>(&QTimer::start));
    connect(this, &DownloadWorker::finished, &m_pickUp, &QTimer::stop);
    connect(this, &DownloadWorker::transferStarted, this, [this] {
        m_sinceLastByte.start();
        enterStage(DownloadStage::Receiving);
    });
}

DownloadWorker::~DownloadWorker()
{
    m_session.abort();
    wait();
}

void DownloadWorker::start()
{
    m_thread.reset(QThread::create([this] {
        m_result = m_session.run();
        emit progress(m_bar);
        if (m_receiving)
            emit received(m_bytes, m_lines);
        emit finished();
    }));
    m_thread->start();
}

bool DownloadWorker::requestCancel()
{
    return m_session.requestCancel();
}

void DownloadWorker::abort()
{
    m_session.abort();
}

void DownloadWorker::wait()
{
    if (m_thread)
        m_thread->wait();
}

void DownloadWorker::barChanged(int value)
{
    m_bar = value;
    // Polls come 100 ms apart at the least: each flip is shown as it happens.
    if (!m_receiving)
        emit progress(value);
}

void DownloadWorker::receivingStarted()
{
    m_receiving = true;
    emit transferStarted();
}

void DownloadWorker::receivedSoFar(qint64 bytes, qint64 lines)
{
    // Once per byte: plain stores, picked up by the window's thread.
    m_bytes.store(bytes, std::memory_order_relaxed);
    m_lines.store(lines, std::memory_order_relaxed);
}

void DownloadWorker::pickUpProgress()
{
    const int value = m_bar;
    if (value != m_shownBar) {
        m_shownBar = value;
        emit progress(value);
    }
    const qint64 bytes = m_bytes.load(std::memory_order_relaxed);
    followSilence(bytes != m_lastSeenBytes);
    m_lastSeenBytes = bytes;
    if (!m_sinceCountsShown.isValid() || m_sinceCountsShown.elapsed() >= CountsEveryMs)
        reportCounts();
}

void DownloadWorker::reportCounts()
{
    const qint64 bytes = m_bytes.load(std::memory_order_relaxed);
    const qint64 lines = m_lines.load(std::memory_order_relaxed);
    if (bytes == m_shownBytes && lines == m_shownLines)
        return;
    m_shownBytes = bytes;
    m_shownLines = lines;
    m_sinceCountsShown.start();
    emit received(bytes, lines);
}

void DownloadWorker::followSilence(bool byteCame)
{
    if (byteCame) {
        m_sinceLastByte.start();
        enterStage(DownloadStage::Receiving);
        return;
    }
    const qint64 quiet = m_sinceLastByte.elapsed();
    if (quiet < QuietAfterMs)
        return;
    const qint64 left = SilenceTimeout - quiet;
    enterStage(DownloadStage::Finishing, int(qMax<qint64>(1, (left + 999) / 1000)));
}

void DownloadWorker::enterStage(DownloadStage stage, int secondsLeft)
{
    if (stage == m_stage && secondsLeft == m_secondsLeft)
        return;
    m_stage = stage;
    m_secondsLeft = secondsLeft;
    emit stageChanged(stage, secondsLeft);
}
