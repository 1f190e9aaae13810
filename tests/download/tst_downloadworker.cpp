#include "common/hangwait.h"
#include "common/testenv.h"
#include "download/downloadworker.h"
#include "scriptedport.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// The signals come from the worker's thread, often before a QSignalSpy::wait
// would start; the spies count them as they come, so the tests look at counts.

class tst_DownloadWorker : public QObject
{
    Q_OBJECT
private slots:
    void fastLineDoesNotFloodTheWindow();
    void burstShowsItsCountDuringTheSilence();
    void cancelDuringThePause();
    void goingAwayMidPollStopsTheThread();
};

void tst_DownloadWorker::fastLineDoesNotFloodTheWindow()
{
    // 200 001 bytes as fast as they come: a handful of bar reports, the last
    // one the bar's true value.
    ScriptedPort port;
    QByteArray protocol(200000, 'x');
    protocol.append('y');
    port.answerBytes(protocol);
    QByteArray file;
    QBuffer device(&file);
    device.open(QIODevice::WriteOnly);
    DownloadWorker worker(port, device, 7);
    QSignalSpy bar(&worker, &DownloadWorker::progress);
    QSignalSpy started(&worker, &DownloadWorker::transferStarted);
    QSignalSpy finished(&worker, &DownloadWorker::finished);
    QSignalSpy received(&worker, &DownloadWorker::received);

    worker.start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, HangMs);
    worker.wait();

    QCOMPARE(started.size(), 1);
    // The counts too come in a handful, the last one what the file holds:
    // the opening empty line and the one long line.
    QVERIFY2(received.size() < 100, qPrintable(QString::number(received.size())));
    QCOMPARE(received.last(), (QVariantList { qint64(200001), qint64(2) }));
    QCOMPARE(worker.result().outcome, DownloadOutcome::Completed);
    QCOMPARE(worker.result().bytesReceived, 200001);
    QVERIFY2(bar.size() < 1000, qPrintable(QString::number(bar.size())));
    QCOMPARE(bar.first().first().toInt(), 1000); // the poll
    QCOMPARE(bar.last().first().toInt(), 1);
    QCOMPARE(file.size(), 2 + 200001 + 2);
}

void tst_DownloadWorker::burstShowsItsCountDuringTheSilence()
{
    // Five bytes, then a read that waits through the silence: the bar shows
    // 5 while that read still waits, not the poll's full bar nor the first byte.
    ScriptedPort port;
    port.answerBytes("ab\r\nc");
    QSemaphore silenceEnds;
    QElapsedTimer sinceLastByte;
    port.duringRead = [&](int index) {
        if (index == 5) {
            sinceLastByte.start();
            silenceEnds.acquire();
        }
    };
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    DownloadWorker worker(port, device, 7);
    QSignalSpy bar(&worker, &DownloadWorker::progress);
    QSignalSpy finished(&worker, &DownloadWorker::finished);
    qint64 latency = -1;
    QEventLoop window; // as a window's own loop runs, without QTRY's pauses
    connect(&worker, &DownloadWorker::progress, &window, [&](int value) {
        if (value == 5 && latency < 0) {
            latency = sinceLastByte.elapsed();
            window.quit();
        }
    });
    QTimer::singleShot(HangMs, &window, &QEventLoop::quit);
    worker.start();
    window.exec();

    QVERIFY(!bar.isEmpty() && bar.last().first().toInt() == 5);
    QVERIFY(finished.isEmpty());
    silenceEnds.release();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, HangMs);
    QCOMPARE(bar.last().first().toInt(), 5);
    qInfo("bar showed the burst's count %lld ms after its last byte", latency);
}

void tst_DownloadWorker::cancelDuringThePause()
{
    ScriptedPort port; // never answers
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    DownloadWorker worker(port, device, 7);
    QSignalSpy bar(&worker, &DownloadWorker::progress);
    QSignalSpy finished(&worker, &DownloadWorker::finished);
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(bar.size() > 0, HangMs); // one poll done, the next pause under way

    QVERIFY(worker.requestCancel());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, HangMs);
    QCOMPARE(worker.result().outcome, DownloadOutcome::Cancelled);
    QVERIFY(!worker.requestCancel());
    QCOMPARE(device.data(), QByteArray());
}

void tst_DownloadWorker::goingAwayMidPollStopsTheThread()
{
    ScriptedPort port;
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    {
        DownloadWorker worker(port, device, 7);
        worker.start();
    } // must not hang nor leave a thread behind that touches `port`
    const int written = int(port.written.size());
    QTest::qWait(300);
    QCOMPARE(int(port.written.size()), written);
}

ORLO_TEST_GUILESS_MAIN(tst_DownloadWorker)
#include "tst_downloadworker.moc"
