#include "download/downloadworker.h"

#include <QThread>

namespace {
// About 40 bar updates a second: smooth to the eye, cheap for the event loop.
constexpr int ReportEveryMs = 25;
} // namespace

DownloadWorker::DownloadWorker(DownloadPort &port, QIODevice &workingFile, quint32 seed, QObject *parent)
    : QObject(parent)
    , m_session(port, m_waiter, workingFile, *this, seed)
{
    m_barPickUp.setInterval(ReportEveryMs);
    m_barPickUp.setTimerType(Qt::PreciseTimer); // the last value within one interval
    connect(&m_barPickUp, &QTimer::timeout, this, &DownloadWorker::pickUpBar);
    // Both come from the session's thread; the timer runs in the window's.
    connect(this, &DownloadWorker::transferStarted, &m_barPickUp, qOverload<>(&QTimer::start));
    connect(this, &DownloadWorker::finished, &m_barPickUp, &QTimer::stop);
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
        emit finished();
    }));
    m_thread->start();
}

bool DownloadWorker::requestCancel()
{
    return m_session.requestCancel();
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

void DownloadWorker::pickUpBar()
{
    const int value = m_bar;
    if (value == m_shownBar)
        return;
    m_shownBar = value;
    emit progress(value);
}
