#pragma once
// Runs a DownloadSession on a thread of its own, so that the window keeps
// painting while reads block, and reports to the window's thread by queued
// signals. While bytes stream in, the window's thread picks the bar up every
// few milliseconds: a fast line would otherwise flood the event loop with one
// signal per byte, and a read blocked in the silence after a burst cannot
// report the burst's last byte itself.
#include "download/downloadsession.h"
#include "download/interruptiblewait.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>

class QThread;

class DownloadWorker : public QObject, private DownloadObserver
{
    Q_OBJECT
public:
    DownloadWorker(DownloadPort &port, QIODevice &workingFile, quint32 seed = clockSeed(), QObject *parent = nullptr);
    // Stops a session still running and waits for its thread.
    ~DownloadWorker() override;

    void start();
    // True when the cancel is accepted: still polling (a start byte that the
    // read under way brings still wins).
    bool requestCancel();
    // Blocks until the thread has ended; at once after finished().
    void wait();
    // Valid once finished() has been emitted.
    const DownloadResult &result() const { return m_result; }

signals:
    // The bar's value: flipped by each poll, advanced by each byte.
    void progress(int value);
    // The controller has started sending; Cancel is no longer possible.
    void transferStarted();
    void finished();

private:
    void barChanged(int value) override;
    void receivingStarted() override;
    void pickUpBar();

    InterruptibleWait m_waiter;
    DownloadSession m_session;
    std::unique_ptr<QThread> m_thread;
    DownloadResult m_result;
    QTimer m_barPickUp;
    bool m_receiving = false;
    std::atomic<int> m_bar = 0;
    int m_shownBar = -1;
};
