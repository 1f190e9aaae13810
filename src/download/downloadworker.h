#pragma once
// Runs a DownloadSession on a thread of its own, so that the window keeps
// painting while reads block, and reports to the window's thread by queued
// signals. While bytes stream in, the window's thread picks the bar and the
// counts up every few milliseconds: a fast line would otherwise flood the
// event loop with one signal per byte, and a read blocked in the silence
// after a burst cannot report the burst's last byte itself. The same pick-up
// sees the line fall quiet and counts down the silence that ends the transfer.
#include "download/downloadsession.h"
#include "download/interruptiblewait.h"
#include "download/receivedtext.h"

#include <QElapsedTimer>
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
    // Ends polling, or a transfer after the read under way; finished() follows.
    void abort();
    // Blocks until the thread has ended; at once after finished().
    void wait();
    // Valid once finished() has been emitted.
    const DownloadResult &result() const { return m_result; }

signals:
    // The bar's value: flipped by each poll, advanced by each byte.
    void progress(int value);
    // The controller has started sending; Cancel is no longer possible.
    void transferStarted();
    // What has arrived, lines counted as the working file holds them: at
    // most every 100 ms while receiving, and once more at the end.
    void received(qint64 bytes, qint64 lines);
    // Receiving once the controller has started; Finishing, with the whole
    // seconds left, while the line is quiet; on the window's thread.
    void stageChanged(DownloadStage stage, int secondsLeft);
    void finished();

private:
    void barChanged(int value) override;
    void receivingStarted() override;
    void receivedSoFar(qint64 bytes, qint64 lines) override;
    void pickUpProgress();
    void reportCounts();
    void followSilence(bool byteCame);
    void enterStage(DownloadStage stage, int secondsLeft = 0);

    InterruptibleWait m_waiter;
    DownloadSession m_session;
    std::unique_ptr<QThread> m_thread;
    DownloadResult m_result;
    QTimer m_pickUp;
    bool m_receiving = false;
    std::atomic<int> m_bar = 0;
    int m_shownBar = -1;
    std::atomic<qint64> m_bytes = 0;
    std::atomic<qint64> m_lines = 0;
    qint64 m_shownBytes = -1;
    qint64 m_shownLines = -1;
    QElapsedTimer m_sinceCountsShown;
    qint64 m_lastSeenBytes = 0;
    QElapsedTimer m_sinceLastByte;
    DownloadStage m_stage = DownloadStage::Waiting;
    int m_secondsLeft = 0;
};
