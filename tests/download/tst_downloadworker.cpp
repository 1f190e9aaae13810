#include "common/testenv.h"
#include "download/downloadworker.h"
#include "scriptedport.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QtTest>

// The signals come from the worker's thread, often before a QSignalSpy::wait
// would start; the spies count them as they come, so the tests look at counts.

class tst_DownloadWorker : public QObject
{
    Q_OBJECT
private slots:
    void fastLineDoesNotFloodTheWindow();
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

    worker.start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    worker.wait();

    QCOMPARE(started.size(), 1);
    QCOMPARE(worker.result().outcome, DownloadOutcome::Completed);
    QCOMPARE(worker.result().bytesReceived, 200001);
    QVERIFY2(bar.size() < 1000, qPrintable(QString::number(bar.size())));
    QCOMPARE(bar.first().first().toInt(), 1000); // the poll
    QCOMPARE(bar.last().first().toInt(), 1);
    QCOMPARE(file.size(), 2 + 200001 + 2);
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
    QTRY_VERIFY(bar.size() > 0); // one poll done, the next pause under way

    QVERIFY(worker.requestCancel());
    QTRY_COMPARE(finished.size(), 1);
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
