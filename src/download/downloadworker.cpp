#include "download/downloadworker.h"

#include <QThread>

namespace {
// About 40 bar updates a second: smooth to the eye, cheap for the event loop.
constexpr qint64 ReportEveryMs = 25;
} // namespace

DownloadWorker::DownloadWorker(DownloadPort &port, QIODevice &workingFile, quint32 seed, QObject *parent)
    : QObject(parent)
    , m_session(port, m_waiter, workingFile, *this, seed)
{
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
    if (!m_receiving || m_sinceReport.hasExpired(ReportEveryMs))
        reportBar(value);
}

void DownloadWorker::receivingStarted()
{
    m_receiving = true;
    emit transferStarted();
}

void DownloadWorker::reportBar(int value)
{
    m_sinceReport.start();
    emit progress(value);
}
