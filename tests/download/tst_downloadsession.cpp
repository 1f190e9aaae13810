/*
 * Unit tests of the download session's poll-and-receive loop, run against a scripted port on a
 * fake clock. Each test queues answers on the port (single bytes, nothing within the read
 * time-out, or a lost device) and runs one session. It then checks the poll bytes written, the
 * pauses and read time-outs recorded, the bar values reported to the observer, and what reached
 * the in-memory working file. Cancel and abort are injected at a chosen index through the clock's
 * beforeWait hook or the port's duringRead hook.
 */
#include "common/testenv.h"
#include "download/downloadsession.h"
#include "scriptedport.h"

#include <QBuffer>
#include <QtTest>

namespace {
// Keeps every bar value in order and how many came before receivingStarted; startedAfter stays -1
// when the transfer never starts, as in a cancelled poll.
class BarRecorder : public DownloadObserver
{
public:
    void barChanged(int value) override { values.append(value); }
    void receivingStarted() override { startedAfter = int(values.size()); }

    QList<int> values;
    int startedAfter = -1; // bar values seen before the transfer started
};

// One download against a scripted controller on a fake clock.
struct Rig
{
    FakeClock clock;
    ScriptedPort port { &clock };
    QByteArray file;
    QBuffer device { &file };
    BarRecorder bar;
    // Declared last because members are built in declaration order, so the session's references
    // bind to a clock, port, buffer and observer that already exist.
    DownloadSession session { port, clock, device, bar, 4711 };

    // Write-only from the start; workingFileRefusesWrites reopens it read-only to make every write
    // fail.
    Rig() { device.open(QIODevice::WriteOnly); }
    DownloadResult run() { return session.run(); }
};

// The pause range that the pollInterval rows show pollIntervalFor maps r in [0, 1) onto, both ends
// included.
bool inPollRange(qint32 interval)
{
    return interval >= 100 && interval <= 149;
}
} // namespace

class tst_DownloadSession : public QObject
{
    Q_OBJECT
private slots:
    void pollInterval_data();
    void pollInterval();
    void pollsUntilTheControllerStarts_data();
    void pollsUntilTheControllerStarts();
    void intervalsAreDrawnAfresh();
    void transferEndsAfterThreeSecondsOfSilence();
    void barAdvancesWithEveryByte();
    void cancelWhilePolling();
    void cancelTooLate();
    void abortEndsATransfer_data();
    void abortEndsATransfer();
    void cancelDuringARead_data();
    void cancelDuringARead();
    void deviceGoneWhileReceiving();
    void deviceGoneWhilePolling();
    void workingFileRefusesWrites();
};

void tst_DownloadSession::pollInterval_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<int>("interval");
    // The rows fit 100 + floor(r × 50): 0.019999 gives 100.99995 → 100, 0.02 gives 101, 0.5 gives
    // 125, and 0.9999999999 stays just under 150 → 149.
    QTest::newRow("0") << 0.0 << 100;
    QTest::newRow("just below 0.02") << 0.019999 << 100;
    QTest::newRow("0.02") << 0.02 << 101;
    QTest::newRow("0.5") << 0.5 << 125;
    QTest::newRow("just below 1") << 0.9999999999 << 149;
}

void tst_DownloadSession::pollInterval()
{
    QFETCH(double, r);
    QFETCH(int, interval);
    QCOMPARE(pollIntervalFor(r), interval);
}

void tst_DownloadSession::pollsUntilTheControllerStarts_data()
{
    QTest::addColumn<QList<int>>("answers"); // -1: no answer within the time-out
    QTest::addColumn<int>("polls");
    QTest::newRow("first poll answered") << QList<int> { 'A' } << 1;
    QTest::newRow("no answer, then start") << QList<int> { -1, -1, 'A' } << 3;
    // 34, 0 and an echoed poll byte all count as not yet, so each costs one more poll; only
    // another byte starts the transfer.
    QTest::newRow("34 means not yet") << QList<int> { 34, 34, 34, 'A' } << 4;
    QTest::newRow("0 means not yet") << QList<int> { 0, 'A' } << 2;
    QTest::newRow("mixed") << QList<int> { -1, 34, 0, 34, -1, 'A' } << 6;
    // 255 starts the transfer on the second poll, yet the file still holds only "A": the 255 is
    // not written, and the 'A' arrives as data.
    QTest::newRow("255 starts") << QList<int> { 34, 255, 'A' } << 2;
    // A line that echoes: the poll byte read back is no start.
    QTest::newRow("echoed poll byte means not yet") << QList<int> { 17, 17, 17, 'A' } << 4;
    QTest::newRow("echo among the others") << QList<int> { 17, -1, 34, 17, 0, 'A' } << 6;
}

void tst_DownloadSession::pollsUntilTheControllerStarts()
{
    QFETCH(QList<int>, answers);
    QFETCH(int, polls);
    Rig rig;
    for (int answer : answers) {
        if (answer < 0)
            rig.port.answerNothing();
        else
            rig.port.answerByte(quint8(answer));
    }
    // Ends the data line; the empty queue after it then meets the silence time-out.
    rig.port.answerBytes("\r\n");

    const DownloadResult result = rig.run();

    QCOMPARE(result.outcome, DownloadOutcome::Completed);
    // Exactly one poll byte per poll, and none once the controller has started.
    QCOMPARE(rig.port.written, QByteArray(polls, char(PollByte)));
    QCOMPARE(rig.clock.waits.size(), polls);
    for (qint32 wait : rig.clock.waits)
        QVERIFY2(inPollRange(wait), qPrintable(QString::number(wait)));
    // The read time-out is the first interval, until the controller starts.
    QCOMPARE(rig.port.timeouts.size(), 2);
    // The first pause is drawn before the first poll and set as the read time-out at time 0;
    // receiving then switches it to SilenceTimeout.
    QCOMPARE(rig.port.timeouts[0].milliseconds, rig.clock.waits.first());
    QCOMPARE(rig.port.timeouts[0].at, 0);
    QCOMPARE(rig.port.timeouts[1].milliseconds, SilenceTimeout);
    // One read per poll and per byte received, and the one that met silence.
    QCOMPARE(rig.port.reads, int(answers.size()) + 2 + 1);
    QCOMPARE(rig.file, QByteArray("\r\nA\r\n"));
}

void tst_DownloadSession::intervalsAreDrawnAfresh()
{
    // A controller that always answers "not yet": each pause is drawn anew,
    // while the read time-out stays at the first one.
    Rig rig;
    for (int i = 0; i < 200; ++i)
        rig.port.answerByte(34);
    rig.clock.beforeWait = [&rig](int index) {
        if (index == 201)
            rig.session.requestCancel();
    };
    QCOMPARE(rig.run().outcome, DownloadOutcome::Cancelled);
    QCOMPARE(rig.clock.waits.size(), 201);
    QSet<qint32> distinct;
    for (qint32 wait : rig.clock.waits) {
        QVERIFY(inPollRange(wait));
        distinct.insert(wait);
    }
    // 201 pauses between 100 and 149 ms with more than 20 distinct values show that each pause is
    // drawn anew.
    QVERIFY(distinct.size() > 20);
    // Only one time-out set: the read time-out is never redrawn while polling.
    QCOMPARE(rig.port.timeouts.size(), 1);
    QCOMPARE(rig.port.timeouts[0].milliseconds, rig.clock.waits.first());
    QVERIFY(rig.file.isEmpty());
    // Each poll: the pause, then the poll byte.
    for (int i = 1; i < rig.port.writeTimes.size(); ++i)
        QCOMPARE(rig.port.writeTimes[i] - rig.port.writeTimes[i - 1], rig.clock.waits[i]);
}

void tst_DownloadSession::transferEndsAfterThreeSecondsOfSilence()
{
    Rig rig;
    rig.port.answerByte('A');
    // 2999 ms stays under SilenceTimeout, so B is read; the 3000 ms delay before C reaches it, and
    // C is never taken.
    rig.port.answerByte('B', 2999); // still within the time-out
    rig.port.answerByte('\r');
    rig.port.answerByte('C', 3000); // one read too late: the transfer has ended
    const DownloadResult result = rig.run();
    QCOMPARE(result.outcome, DownloadOutcome::Completed);
    // A, B and CR count as three bytes; the file holds the leading line end, AB and one line end,
    // and no partial line remains.
    QCOMPARE(result.bytesReceived, 3);
    // The run ends exactly one SilenceTimeout after the last byte arrived.
    QCOMPARE(rig.clock.now(), rig.port.lastByteAt + SilenceTimeout);
    QCOMPARE(rig.file, QByteArray("\r\nAB\r\n"));
    QVERIFY(result.lineBuffer.isEmpty());
}

void tst_DownloadSession::barAdvancesWithEveryByte()
{
    // Two polls flip the bar to 1000 and back to 0; the third leaves it at
    // 1000, and the first byte still sets it to 1. After 999 comes 0.
    Rig rig;
    rig.port.answerNothing();
    rig.port.answerByte(34);
    rig.port.answerByte(255);
    for (int i = 1; i < 1001; ++i)
        rig.port.answerByte('x');
    const DownloadResult result = rig.run();
    QCOMPARE(result.bytesReceived, 1001);
    // Three bar values, one per poll, came before receivingStarted.
    QCOMPARE(rig.bar.startedAfter, 3);
    QCOMPARE(rig.bar.values.mid(0, 5), (QList<int> { 1000, 0, 1000, 1, 2 }));
    // The 255 start byte counts among the 1001 received bytes and sets the bar to 1, so byte k
    // shows k mod 1000, while only the 1000 x reach the file.
    QCOMPARE(rig.bar.values.size(), 3 + 1001);
    QCOMPARE(rig.bar.values[3 + 998], 999);
    QCOMPARE(rig.bar.values[3 + 999], 0);
    QCOMPARE(rig.bar.values.last(), 1);
    QCOMPARE(rig.file, "\r\n" + QByteArray(1000, 'x') + "\r\n");
}

void tst_DownloadSession::cancelWhilePolling()
{
    // Cancel is accepted before the second pause, so two polls go out, one time-out is set and the
    // queued 'A' is never read.
    Rig rig;
    rig.port.answerByte(34);
    rig.port.answerNothing();
    rig.port.answerByte('A'); // never read: Cancel came first
    rig.clock.beforeWait = [&rig](int index) {
        if (index == 2)
            QVERIFY(rig.session.requestCancel());
    };
    const DownloadResult result = rig.run();
    QCOMPARE(result.outcome, DownloadOutcome::Cancelled);
    QCOMPARE(rig.port.written, QByteArray(2, char(PollByte)));
    QCOMPARE(rig.port.timeouts.size(), 1);
    QVERIFY(rig.file.isEmpty());
    QVERIFY(result.lineBuffer.isEmpty());
    QCOMPARE(rig.bar.startedAfter, -1);
}

void tst_DownloadSession::cancelTooLate()
{
    // Once the controller sends, Cancel has no effect and every line arrives.
    FakeClock clock;
    ScriptedPort port(&clock);
    QByteArray file;
    QBuffer device(&file);
    device.open(QIODevice::WriteOnly);
    // Asks for Cancel the moment receiving starts; requestCancel refuses it then, and both lines
    // still arrive.
    struct CancelOnStart : DownloadObserver
    {
        DownloadSession *session = nullptr;
        bool accepted = true;
        void barChanged(int) override { }
        void receivingStarted() override { accepted = session->requestCancel(); }
    } observer;
    DownloadSession session(port, clock, device, observer, 1);
    // Set after the session exists, since the session needs the observer at construction.
    observer.session = &session;
    port.answerBytes("A\r\nB\r\n");
    QCOMPARE(session.run().outcome, DownloadOutcome::Completed);
    QVERIFY(!observer.accepted);
    QCOMPARE(file, QByteArray("\r\nA\r\nB\r\n"));
}

void tst_DownloadSession::abortEndsATransfer_data()
{
    // abort() comes during the read with this index: the poll's is 0.
    QTest::addColumn<int>("abortAt");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QByteArray>("file");
    // The byte that the read under way brings is kept.
    QTest::newRow("mid-transfer") << 3 << true << QByteArray("\r\nA\r\nB\r\n");
    QTest::newRow("on the last byte") << 7 << true << QByteArray("\r\nA\r\nB\r\nCD\r\n");
    QTest::newRow("in the silence: the line fell silent first") << 8 << false << QByteArray("\r\nA\r\nB\r\nCD\r\n");
}

void tst_DownloadSession::abortEndsATransfer()
{
    QFETCH(int, abortAt);
    QFETCH(bool, stopped);
    QFETCH(QByteArray, file);
    Rig rig;
    rig.port.answerBytes("A\r\nB\r\nCD");
    // Runs inside the read with that index, before it returns its byte.
    rig.port.duringRead = [&rig, abortAt](int index) {
        if (index == abortAt)
            rig.session.abort();
    };
    const DownloadResult result = rig.run();
    QCOMPARE(result.outcome, DownloadOutcome::Completed);
    QCOMPARE(result.stopped, stopped);
    QCOMPARE(rig.file, file);
}

void tst_DownloadSession::cancelDuringARead_data()
{
    // Cancel comes while the second poll waits for its answer.
    QTest::addColumn<QByteArray>("answer"); // empty: the read times out
    QTest::addColumn<DownloadOutcome>("outcome");
    QTest::addColumn<QByteArray>("file");

    // During the second poll's read a start byte, or 255, still turns into a transfer despite the
    // Cancel; a quote is byte 34, the "not yet" answer, so it and the other not-yet answers end
    // polling.
    QTest::newRow("start byte: the transfer runs")
        << QByteArray("A\r\nB\r\n") << DownloadOutcome::Completed << QByteArray("\r\nA\r\nB\r\n");
    QTest::newRow("first byte 255 starts too") << QByteArray("\xff"
                                                             "C\r\n")
                                               << DownloadOutcome::Completed << QByteArray("\r\nC\r\n");
    QTest::newRow("quote: polling ends") << QByteArray("\"") << DownloadOutcome::Cancelled << QByteArray();
    QTest::newRow("zero byte: polling ends") << QByteArray(1, '\0') << DownloadOutcome::Cancelled << QByteArray();
    QTest::newRow("echoed poll byte: polling ends")
        << QByteArray(1, char(PollByte)) << DownloadOutcome::Cancelled << QByteArray();
    QTest::newRow("silence: polling ends") << QByteArray() << DownloadOutcome::Cancelled << QByteArray();
}

void tst_DownloadSession::cancelDuringARead()
{
    QFETCH(QByteArray, answer);
    QFETCH(DownloadOutcome, outcome);
    QFETCH(QByteArray, file);
    Rig rig;
    // The first poll is answered "not yet", so Cancel arrives in read 1, the second poll's read;
    // an empty answer gets an explicit time-out instead.
    rig.port.answerByte(34);
    if (answer.isEmpty())
        rig.port.answerNothing();
    rig.port.answerBytes(answer);
    rig.port.answerNothing(); // ends a transfer
    rig.port.answerBytes("never asked for");
    bool accepted = false;
    rig.port.duringRead = [&rig, &accepted](int index) {
        if (index == 1)
            accepted = rig.session.requestCancel();
    };

    const DownloadResult result = rig.run();
    QVERIFY(accepted); // still polling when it came
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(rig.file, file);
    QCOMPARE(rig.port.written, QByteArray(2, char(PollByte))); // no poll after the Cancel
    // The two polls' bar values precede receivingStarted only when the transfer ran.
    QCOMPARE(rig.bar.startedAfter, outcome == DownloadOutcome::Completed ? 2 : -1);
}

void tst_DownloadSession::deviceGoneWhileReceiving()
{
    Rig rig;
    // Octal 014 is a form feed: it gets its own line, a line end is written before it, and the
    // pending C is closed with a line end when the device goes.
    rig.port.answerBytes("A\r\nB\014C");
    rig.port.answerGone();
    rig.port.answerBytes("never read");
    const qint64 before = rig.clock.now();
    const DownloadResult result = rig.run();
    QCOMPARE(result.outcome, DownloadOutcome::Broken);
    QCOMPARE(result.failureReason, rig.port.failureReason());
    QCOMPARE(rig.file, QByteArray("\r\nA\r\nB\r\n\x0c\r\nC\r\n"));
    QVERIFY(result.lineBuffer.isEmpty());
    // Ends at once: no 3 s wait for a line that is gone.
    QCOMPARE(rig.clock.now(), before + rig.clock.waits.first());
}

void tst_DownloadSession::deviceGoneWhilePolling()
{
    Rig rig;
    rig.port.answerByte(34);
    rig.port.answerGone();
    const DownloadResult result = rig.run();
    QCOMPARE(result.outcome, DownloadOutcome::PortLost);
    QCOMPARE(result.failureReason, rig.port.failureReason());
    // Losing the device during the second poll gives PortLost rather than Broken, which is the
    // outcome while receiving.
    QCOMPARE(rig.port.written.size(), 2);
    QVERIFY(rig.file.isEmpty());
}

void tst_DownloadSession::workingFileRefusesWrites()
{
    Rig rig;
    // Every write to the buffer now fails; the session still completes but reports
    // fileWriteFailed, and Qt's write warning is expected below.
    rig.device.close();
    rig.device.open(QIODevice::ReadOnly);
    rig.port.answerBytes("A\r\nB\r\n");
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    const DownloadResult result = rig.run();
    QCOMPARE(result.outcome, DownloadOutcome::Completed);
    QVERIFY(result.fileWriteFailed);
}

ORLO_TEST_GUILESS_MAIN(tst_DownloadSession)
#include "tst_downloadsession.moc"
