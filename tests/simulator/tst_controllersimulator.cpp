// The controller simulator: the bytes it makes of a protocol text, and the
// simulator serving the port layer through a pseudo-terminal pair, as the
// download window would poll it.
#include "common/hangwait.h"
#include "common/testenv.h"
#include "serial/serialinit.h"
#include "simulator/controllersimulator.h"
#include "simulator/protocolstream.h"
#include "simulator/pseudoterminal.h"
#include "simulator/ptysimulatorlink.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <thread>

Q_DECLARE_METATYPE(LineEnd)
Q_DECLARE_METATYPE(PageBreak)

namespace {

// A blank line and a form-feed line between the two welds give protocolStream a line end and a
// page break to convert.
const QByteArray sampleText = "WELD 1\r\nCurrent 12.5 kA\r\n\r\n\f\r\nWELD 2\r\n";

// What the program's side saw of one download.
struct Download
{
    // Polls that got no byte before the one-second time-out, or that ended with the device gone.
    int unanswered = 0;
    // Polls answered with BusyByte.
    int busy = 0;
    QByteArray bytes;
    // The result that ended the transfer: TimedOut when the line fell silent, DeviceGone when the
    // other end hung up.
    ReadResult end = ReadResult::TimedOut;
    qint64 transferMs = 0; // from the poll it answered to the last byte
};

// Polls as the download window does, then reads until the line falls silent.
// The time-outs are the window's many times over: a simulator that a loaded
// machine lets answer late is not taken for one that does not answer.
Download download(SerialHandle port, int maxPolls = 20)
{
    Download result;
    quint8 byte = 0;
    QElapsedTimer clock;
    // One second for each poll's answer.
    SetComReadTimeout(port, 1000);
    for (int poll = 0; poll < maxPolls; ++poll) {
        clock.start();
        WriteComByte(port, quint8(ControllerSimulator::PollByte));
        const ReadResult read = ReadComByte(port, byte);
        // Any byte other than BusyByte is the protocol's first byte; it stays in `byte` and is
        // appended at the top of the loop below.
        if (read == ReadResult::Byte && byte != quint8(ControllerSimulator::BusyByte))
            break;
        // A byte here can only be BusyByte; anything else (time-out or device gone) counts as
        // unanswered.
        ++(read == ReadResult::Byte ? result.busy : result.unanswered);
        // A vanished device ends the download at once, after counting that poll as unanswered.
        if (read == ReadResult::DeviceGone)
            return result;
    }
    // Every poll spent without a protocol byte: bytes stays empty and end stays TimedOut.
    if (result.unanswered + result.busy == maxPolls)
        return result;
    qint64 last = 0;
    // Two seconds of silence end the transfer.
    SetComReadTimeout(port, 2000);
    do {
        result.bytes.append(char(byte));
        // Measured from the start of the answered poll, so transferMs spans that poll up to the
        // last byte read.
        last = clock.elapsed();
        result.end = ReadComByte(port, byte);
    } while (result.end == ReadResult::Byte);
    result.transferMs = last;
    return result;
}

// Every NUL is removed, which gives the bytes the port is expected to deliver.
QByteArray withoutNuls(QByteArray bytes)
{
    return bytes.replace('\0', QByteArray());
}

} // namespace

class tst_ControllerSimulator : public QObject
{
    Q_OBJECT
private slots:
    void protocolStream_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<LineEnd>("lineEnd");
        QTest::addColumn<PageBreak>("pageBreak");
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<QByteArray>("injected");
        QTest::addColumn<QByteArray>("stream");

        // LF line ends with a form-feed line: with CR LF it becomes "ab\r\nc\r\n\fd\r\n", the
        // page-break line turning into the break byte alone, without a line end.
        const QByteArray text = "ab\nc\n\f\nd\n";
        QTest::newRow("CR LF") << text << LineEnd::CrLf << PageBreak::FormFeed << QByteArray() << QByteArray()
                               << QByteArray("ab\r\nc\r\n\fd\r\n");
        QTest::newRow("LF") << text << LineEnd::Lf << PageBreak::FormFeed << QByteArray() << QByteArray()
                            << QByteArray("ab\nc\n\fd\n");
        QTest::newRow("CR") << text << LineEnd::Cr << PageBreak::FormFeed << QByteArray() << QByteArray()
                            << QByteArray("ab\rc\r\fd\r");
        QTest::newRow("LF CR") << text << LineEnd::LfCr << PageBreak::FormFeed << QByteArray() << QByteArray()
                               << QByteArray("ab\n\rc\n\r\fd\n\r");
        QTest::newRow("SI page break") << text << LineEnd::CrLf << PageBreak::ShiftIn << QByteArray() << QByteArray()
                                       << QByteArray("ab\r\nc\r\n\x0f"
                                                     "d\r\n");
        // A line holding a form feed anywhere becomes only the break byte; "x" and "y" around it
        // are dropped.
        QTest::newRow("form feed inside a line") << QByteArray("a\nx\fy\nb") << LineEnd::CrLf << PageBreak::FormFeed
                                                 << QByteArray() << QByteArray() << QByteArray("a\r\n\fb\r\n");
        // A line equal to the marker text becomes a page break.
        QTest::newRow("marker") << QByteArray("a\n--page--\nb\n") << LineEnd::CrLf << PageBreak::FormFeed
                                << QByteArray("--page--") << QByteArray() << QByteArray("a\r\n\fb\r\n");
        // The injected bytes go into the middle of each non-empty line: after 2 of "abcd"'s 4
        // bytes and after 1 of "xyz"'s 3; the empty line gets none.
        QTest::newRow("injected in the middle of text lines")
            << QByteArray("abcd\n\nxyz\n") << LineEnd::CrLf << PageBreak::FormFeed << QByteArray()
            << QByteArray("\0\t\x1b\xff", 4) << QByteArray("ab\0\t\x1b\xff" "cd\r\n\r\nx\0\t\x1b\xff" "yz\r\n", 21);
        // CR LF and a lone CR both end a line, and a last line without an end gets one.
        QTest::newRow("CR LF and CR in the file, no last line end")
            << QByteArray("a\r\nb\rc") << LineEnd::Lf << PageBreak::FormFeed << QByteArray() << QByteArray()
            << QByteArray("a\nb\nc\n");
        QTest::newRow("high bytes kept") << QByteArray("\xe4\xf6\xfc\n") << LineEnd::CrLf << PageBreak::FormFeed
                                         << QByteArray() << QByteArray() << QByteArray("\xe4\xf6\xfc\r\n");
        QTest::newRow("empty file") << QByteArray() << LineEnd::CrLf << PageBreak::FormFeed << QByteArray()
                                    << QByteArray() << QByteArray();
    }
    void protocolStream()
    {
        QFETCH(QByteArray, text);
        QFETCH(LineEnd, lineEnd);
        QFETCH(PageBreak, pageBreak);
        QFETCH(QByteArray, marker);
        QFETCH(QByteArray, injected);
        QFETCH(QByteArray, stream);
        QCOMPARE(::protocolStream(text, {lineEnd, pageBreak, marker, injected}), stream);
    }

    // init runs before every test, protocolStream included, so all of them are skipped where no
    // pseudo-terminal can be opened.
    void init()
    {
        m_pty.emplace();
        if (!m_pty->isOpen())
            QSKIP(qPrintable(QStringLiteral("no pseudo-terminal here: %1").arg(m_pty->errorString())));
        m_link.emplace(*m_pty);
        m_stop = false;
    }
    // The flag is set and the thread joined before anything is reset, because the thread's lambda
    // calls m_simulator->run.
    void cleanup()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        CloseComPort(m_port);
        m_port = InvalidPortHandle;
        m_simulator.reset();
        m_link.reset();
        m_pty.reset();
    }

    void servesPollsThenTheProtocol_data()
    {
        QTest::addColumn<int>("quiet");
        QTest::addColumn<int>("busy");
        QTest::addColumn<LineEnd>("lineEnd");
        QTest::addColumn<PageBreak>("pageBreak");
        QTest::addColumn<QByteArray>("injected");
        // Quiet polls get no answer, busy polls get BusyByte, then the protocol follows.
        QTest::newRow("answers at once") << 0 << 0 << LineEnd::CrLf << PageBreak::FormFeed << QByteArray();
        QTest::newRow("quiet polls") << 3 << 0 << LineEnd::Lf << PageBreak::FormFeed << QByteArray();
        QTest::newRow("busy polls") << 0 << 2 << LineEnd::Cr << PageBreak::ShiftIn << QByteArray();
        QTest::newRow("both, LF CR, stray bytes")
            << 2 << 2 << LineEnd::LfCr << PageBreak::FormFeed << QByteArray("\0\t\x1b\xff", 4);
    }
    void servesPollsThenTheProtocol()
    {
        QFETCH(int, quiet);
        QFETCH(int, busy);
        QFETCH(LineEnd, lineEnd);
        QFETCH(PageBreak, pageBreak);
        QFETCH(QByteArray, injected);

        SimulatorScript script;
        script.quietPolls = quiet;
        script.busyPolls = busy;
        // An empty page marker: only form-feed lines make page breaks.
        script.protocol = ::protocolStream(sampleText, {lineEnd, pageBreak, {}, injected});
        QStringList log;
        start(script, &log);

        const Download got = download(m_port);
        QCOMPARE(got.unanswered, quiet);
        QCOMPARE(got.busy, busy);
        QCOMPARE(got.bytes, withoutNuls(script.protocol)); // the port drops the NULs
        // A transfer that completes ends by silence, not by the device going away.
        QCOMPARE(got.end, ReadResult::TimedOut);

        // The simulator thread is joined before its counters and the log are read.
        stop();
        // One poll more than the quiet and busy ones: the poll answered with the protocol.
        QCOMPARE(m_simulator->pollCount(), quiet + busy + 1);
        QCOMPARE(m_simulator->transferCount(), 1);
        const QList<qint64> times = m_simulator->pollTimes();
        QCOMPARE(times.size(), quiet + busy + 1);
        QVERIFY(std::is_sorted(times.begin(), times.end()));
        // One log line containing " poll " for each poll the simulator received.
        QCOMPARE(log.filter(QStringLiteral(" poll ")).size(), quiet + busy + 1);
    }

    void fallsSilentAfterTheTransfer()
    {
        SimulatorScript script;
        script.protocol = "A\r\n";
        start(script);
        QCOMPARE(download(m_port).bytes, script.protocol);

        // Without repeat, the simulator takes polls after the transfer but never answers them; 1 +
        // 4 polls make the 5 counted below.
        const Download again = download(m_port, 4);
        QCOMPARE(again.unanswered, 4);
        QVERIFY(again.bytes.isEmpty());
        stop();
        QCOMPARE(m_simulator->pollCount(), 5); // still logged
    }

    // With repeat and no transfer count, every round again gets one busy poll and then the
    // protocol.
    void repeatsForTheNextDownload()
    {
        SimulatorScript script;
        script.busyPolls = 1;
        script.protocol = "A\r\n";
        script.repeat = true;
        start(script);
        for (int round = 0; round < 2; ++round) {
            const Download got = download(m_port);
            QCOMPARE(got.busy, 1);
            QCOMPARE(got.bytes, script.protocol);
        }
    }

    void repeatsAGivenNumberOfTimes()
    {
        SimulatorScript script;
        script.protocol = "A\r\n";
        script.repeat = true;
        // Two transfers, then no more answers.
        script.transfers = 2;
        start(script);
        QCOMPARE(download(m_port).bytes, script.protocol);
        QCOMPARE(download(m_port).bytes, script.protocol);
        const Download third = download(m_port, 3);
        QCOMPARE(third.unanswered, 3);
        QCOMPARE(m_simulator->transferCount(), 2);
        QCOMPARE(m_simulator->transferEndTimes().size(), 2);
        QCOMPARE(m_simulator->unexpectedByteCount(), 0);
        // A byte that is not a poll, sent once the transfers are spent, is counted as unexpected;
        // QTRY waits because the simulator thread counts it on its own time.
        WriteComByte(m_port, 'x');
        QTRY_COMPARE_WITH_TIMEOUT(m_simulator->unexpectedByteCount(), 1, HangMs);
    }

    void echoesWhatItIsSent()
    {
        SimulatorScript script;
        script.echo = true;
        // So many quiet polls that no transfer can start while bytes are echoed.
        script.quietPolls = 1000;
        start(script);
        SetComReadTimeout(m_port, 30000); // only a hang waits that long
        // Each byte must come back unchanged before the next is sent; two polls and no transfer
        // are expected afterwards.
        for (const char byte : { char(17), 'x', char(17) }) {
            WriteComByte(m_port, quint8(byte));
            quint8 back = 0;
            QCOMPARE(ReadComByte(m_port, back), ReadResult::Byte);
            QCOMPARE(char(back), byte);
        }
        stop();
        QCOMPARE(m_simulator->pollCount(), 2);
        QCOMPARE(m_simulator->transferCount(), 0);
    }

    void hangsUpPartWay()
    {
        SimulatorScript script;
        script.protocol = ::protocolStream(sampleText, {});
        // Only the first 12 bytes reach the port, then the read ends with DeviceGone.
        script.hangUpAfter = 12;
        start(script);
        const Download got = download(m_port);
        QCOMPARE(got.bytes, script.protocol.first(12));
        QCOMPARE(got.end, ReadResult::DeviceGone);
        // Joined without setting m_stop: run returns by itself after the hang-up.
        m_thread.join(); // the simulator ends by itself
        QCOMPARE(m_simulator->transferCount(), 1);
    }

    void keepsThePace()
    {
        SimulatorScript script;
        script.protocol = QByteArray(50, 'x');
        // 50 bytes at 500 per second: the gaps add up to 49 × 2 ms = 98 ms, the least transferMs
        // may be.
        script.bytesPerSecond = 500; // 49 gaps of 2 ms
        start(script);
        const Download got = download(m_port);
        QCOMPARE(got.bytes, script.protocol);
        QVERIFY2(got.transferMs >= 98, qPrintable(QString::number(got.transferMs)));
    }

    // The command-line tool, as a user runs it: it prints the device to use.
    void commandLineTool()
    {
        QTemporaryDir dir;
        QFile text(dir.filePath(QStringLiteral("protocol.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("one\ntwo\n--page--\nthree\n");
        text.close();

        QProcess simulator;
        simulator.setProcessChannelMode(QProcess::SeparateChannels);
        simulator.start(qEnvironmentVariable("ORLO_BINARY_DIR") + QStringLiteral("/orlo-stelvo-simulator"),
                        {QStringLiteral("--busy-polls"), QStringLiteral("1"), QStringLiteral("--line-end"),
                         QStringLiteral("lfcr"), QStringLiteral("--page-break"), QStringLiteral("si"),
                         QStringLiteral("--page-marker"), QStringLiteral("--page--"), QStringLiteral("--inject"),
                         QStringLiteral("0,27"), QStringLiteral("--rate"), QStringLiteral("2000"), text.fileName()});
        // The tool's first line on standard output is the device path to open.
        QVERIFY(simulator.waitForReadyRead(HangMs));
        const QString device = QString::fromLocal8Bit(simulator.readLine()).trimmed();
        QVERIFY(device.startsWith(u'/'));

        m_port = OpenComPort(device, QStringLiteral("19200,N,8,1"));
        QVERIFY(m_port != InvalidPortHandle);
        const Download got = download(m_port);
        QCOMPARE(got.busy, 1);
        // "one" becomes "o", NUL and ESC, "ne" (the port drops the NUL) then LF CR; the marker
        // line becomes SI alone; "three" gets its bytes after "th", 2 of 5.
        QCOMPARE(got.bytes, QByteArray("o\x1bne\n\rt\x1bwo\n\r\x0fth\x1bree\n\r"));

        simulator.terminate();
        QVERIFY(simulator.waitForFinished(HangMs));
        QCOMPARE(simulator.exitCode(), 0);
        const QString log = QString::fromLocal8Bit(simulator.readAllStandardError());
        // One busy poll, then the answered one: the log names poll 2.
        QVERIFY2(log.contains(QStringLiteral("poll 2")), qPrintable(log));
    }

    void commandLineToolRefusesBadOptions()
    {
        QProcess simulator;
        simulator.start(qEnvironmentVariable("ORLO_BINARY_DIR") + QStringLiteral("/orlo-stelvo-simulator"),
                        {QStringLiteral("--line-end"), QStringLiteral("crcr"), QStringLiteral("protocol.txt")});
        QVERIFY(simulator.waitForFinished(HangMs));
        // An unknown --line-end value ends the tool with exit code 2 and a message naming the
        // option.
        QCOMPARE(simulator.exitCode(), 2);
        QVERIFY(simulator.readAllStandardError().contains("--line-end"));
    }

private:
    // The simulator is built before the port is opened and its thread started last; the log lambda
    // runs on that thread, so the caller reads the log only after stop().
    void start(const SimulatorScript &script, QStringList *log = nullptr)
    {
        m_simulator.emplace(*m_link, script);
        if (log)
            m_simulator->setLog([log](const QString &line) { log->append(line); });
        OpenError error;
        // The slave side of the pseudo-terminal is opened as the program would open a serial port.
        m_port = OpenComPort(m_pty->slavePath(), QStringLiteral("19200,N,8,1"), &error);
        QVERIFY2(m_port != InvalidPortHandle, qPrintable(error.detail));
        m_thread = std::thread([this] { m_simulator->run(m_stop); });
    }
    // Needs a running thread from start(); run returns once m_stop is seen.
    void stop()
    {
        m_stop = true;
        m_thread.join();
    }

    // Optional, so init and cleanup can build and destroy each of them for every test.
    std::optional<PseudoTerminal> m_pty;
    std::optional<PtySimulatorLink> m_link;
    std::optional<ControllerSimulator> m_simulator;
    std::atomic_bool m_stop = false;
    std::thread m_thread;
    SerialHandle m_port = InvalidPortHandle;
};

ORLO_TEST_GUILESS_MAIN(tst_ControllerSimulator)
#include "tst_controllersimulator.moc"
