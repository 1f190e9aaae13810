// Downloads through a pseudo-terminal, with the simulated controller at the
// other end and the real port layer in between.
#include "app/frmmain.h"
#include "base/apppaths.h"
#include "base/appstate.h"
#include "base/settingsstore.h"
#include "common/fakedesktop.h"
#include "common/modalwindow.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/cp1252.h"
#include "documents/documentcommands.h"
#include "documents/protocolformat.h"
#include "documents/protocolview.h"
#include "documents/workingfile.h"
#include "download/dataload.h"
#include "download/downloadcommand.h"
#include "download/simulatedcontroller.h"
#include "i18n/stringtable.h"
#include "serial/serialinit.h"
#include "simulator/protocolstream.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <thread>

namespace {
// Scheduling latency a loaded machine may add to a pause (seen up to 43 ms
// with the suite running beside it); still well below the next interval's worth.
constexpr qint64 Slack = 50;

// The simulated controller, on the port the Download command opens.
class Controller : public SimulatedController
{
public:
    explicit Controller(SimulatorScript script)
        : SimulatedController(std::move(script))
    {
        WriteSetting(QStringLiteral("ComPort"), port());
    }
};

// The real port; warnings recorded instead of shown.
class MessageRecorder : public DownloadLine, public FakeDesktop
{
public:
    MessageRecorder()
    {
        takeWarnings([this](const QString &text) { warnings.append(text); });
    }
    QStringList warnings;
};

// Runs `act` every 10 ms while the download window is open. The timer lives
// as long as the caller keeps it, so that no test's `act` outlives that test.
[[nodiscard]] std::unique_ptr<QTimer> whileDataLoadOpen(std::function<void(DataLoad &)> act)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [act] {
        if (auto *window = qobject_cast<DataLoad *>(QApplication::activeModalWidget()))
            act(*window);
    });
    timer->start();
    return timer;
}
} // namespace

class tst_DownloadEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pollsThenStarts();
    void protocolStyles_data();
    void protocolStyles();
    void barMovesWhileReceiving();
    void receivedLineFollowsTheTransfer();
    void cancelWhilePolling();
    void busyPort();
    void unplugMidTransfer();
    void controllerHangsUpMidLine();

private:
    std::unique_ptr<frmMain> m_window;
    MessageRecorder m_messages;
};

void tst_DownloadEndToEnd::init()
{
    TestEnvironment::clearSettings();
    resetAppState();
    QFile::remove(WorkingFile());
    m_window = std::make_unique<frmMain>();
    m_messages.warnings.clear();
}

void tst_DownloadEndToEnd::cleanup()
{
    m_window.reset();
}

void tst_DownloadEndToEnd::pollsThenStarts()
{
    // Three polls go unanswered, six are answered "not yet" (34), the tenth starts.
    Controller controller({ .quietPolls = 3, .busyPolls = 6, .protocol = "Weld 1\r\nWeld 2\r\n" });
    QVERIFY2(controller.isReady(), "no pseudo-terminal");

    DownloadCommand(*m_window, m_messages);

    QVERIFY(m_messages.warnings.isEmpty());
    QCOMPARE(m_window->textView().wholeText(), QStringLiteral("\r\nWeld 1\r\nWeld 2\r\n"));
    QCOMPARE(m_window->documentPanel(), ResText(1076));
    QCOMPARE(appState().DataUnsaved, FlagTrue);
    QCOMPARE(appState().NoData, FlagFalse);

    const QList<qint64> polls = controller.simulator().pollTimes();
    QCOMPARE(polls.size(), 10);
    for (int i = 1; i < polls.size(); ++i) {
        const qint64 gap = polls[i] - polls[i - 1];
        // Unanswered: the read waits the first interval, then the pause follows.
        const bool answered = i > 3;
        const qint64 least = answered ? 100 : 200, most = answered ? 149 : 298;
        QVERIFY2(
            gap >= least && gap <= most + Slack, qPrintable(QStringLiteral("poll %1: +%2 ms").arg(i + 1).arg(gap)));
    }
}

void tst_DownloadEndToEnd::protocolStyles_data()
{
    QTest::addColumn<int>("lineEnd");
    QTest::addColumn<int>("pageBreak");
    QTest::addColumn<QByteArray>("injected");
    QTest::newRow("CR LF, FF") << int(LineEnd::CrLf) << int(PageBreak::FormFeed) << QByteArray();
    QTest::newRow("LF, SI") << int(LineEnd::Lf) << int(PageBreak::ShiftIn) << QByteArray();
    QTest::newRow("CR, FF, stray bytes") << int(LineEnd::Cr) << int(PageBreak::FormFeed)
                                         << QByteArray("\0\t\x1b\xff", 4);
    QTest::newRow("LF CR, SI, stray bytes")
        << int(LineEnd::LfCr) << int(PageBreak::ShiftIn) << QByteArray("\x01\x1f", 2);
}

void tst_DownloadEndToEnd::protocolStyles()
{
    QFETCH(int, lineEnd);
    QFETCH(int, pageBreak);
    QFETCH(QByteArray, injected);
    const QByteArray text = toCp1252(QString::fromUtf8("Protocol 17 \"Stelvo\"\r\n"
                                                       "Weld  Current   Time\r\n"
                                                       "1     12,5 kA   0,2 s  µ° ±5%\r\n"
                                                       "\f\r\n"
                                                       "Page 2 ÄÖÜß éà ñ\r\n"
                                                       "last line"))
                                .bytes;
    const StreamOptions options { LineEnd(lineEnd), PageBreak(pageBreak), {}, injected };
    Controller controller({ .busyPolls = 1, .protocol = protocolStream(text, options) });
    QVERIFY2(controller.isReady(), "no pseudo-terminal");

    DownloadCommand(*m_window, m_messages);

    QVERIFY(m_messages.warnings.isEmpty());
    // A page break after a line end writes an empty line before it.
    const QString expected = QString::fromUtf8("\r\nProtocol 17 \"Stelvo\"\r\n"
                                               "Weld  Current   Time\r\n"
                                               "1     12,5 kA   0,2 s  µ° ±5%\r\n"
                                               "\r\n\f\r\n"
                                               "Page 2 ÄÖÜß éà ñ\r\n"
                                               "last line\r\n");
    QCOMPARE(m_window->textView().wholeText(), expected);
    QCOMPARE(appState().DataUnsaved, FlagTrue);
}

void tst_DownloadEndToEnd::barMovesWhileReceiving()
{
    // 600 bytes at 400 a second: the window keeps painting and its bar moves
    // while the bytes come in; Cancel is off from the first byte on.
    QByteArray protocol;
    for (int line = 0; line < 30; ++line)
        protocol += QByteArray("Line ") + QByteArray::number(line).rightJustified(2, '0') + " ..........\r\n";
    QCOMPARE(protocol.size(), 600);
    Controller controller({ .protocol = protocol, .bytesPerSecond = 400 });
    QVERIFY2(controller.isReady(), "no pseudo-terminal");

    QList<int> receivingValues;
    bool cancelOffWhileReceiving = true;
    const auto watch = whileDataLoadOpen([&](DataLoad &window) {
        const int value = window.findChild<QProgressBar *>("ProgressBar1")->value();
        if (value != 0 && value != 1000) {
            receivingValues.append(value);
            cancelOffWhileReceiving &= !window.findChild<QPushButton *>("CancelButton")->isEnabled();
        }
    });

    DownloadCommand(*m_window, m_messages);

    QVERIFY(cancelOffWhileReceiving);
    QVERIFY2(receivingValues.size() >= 20, qPrintable(QString::number(receivingValues.size())));
    QVERIFY(std::is_sorted(receivingValues.cbegin(), receivingValues.cend()));
    QVERIFY(receivingValues.last() > 500 && receivingValues.last() <= 600);
    QCOMPARE(m_window->textView().wholeText().size(), 2 + 600);
}

void tst_DownloadEndToEnd::receivedLineFollowsTheTransfer()
{
    // 1,500 bytes at 1,000 a second, in German: the line under the message
    // waits, then counts up in German numbers while receiving, counts down
    // the 3 s of silence, changes no more often than every 100 ms
    // (text that changes faster cannot be read), and ends on the count the
    // working file holds.
    appState().LangOffset = OffsetGerman;
    QByteArray protocol;
    for (int line = 1; line <= 60; ++line)
        protocol += "Naht " + QByteArray::number(line).rightJustified(2, '0') + ' ' + QByteArray(15, '.') + "\r\n";
    QCOMPARE(protocol.size(), 1500);
    Controller controller({ .protocol = protocol, .bytesPerSecond = 1000 });
    QVERIFY2(controller.isReady(), "no pseudo-terminal");

    QElapsedTimer clock;
    clock.start();
    QStringList texts; // each text as it changed while the window was open
    qint64 firstChangeAt = -1, lastChangeAt = -1;
    bool waitingWhilePolling = true;
    const auto watch = whileDataLoadOpen([&](DataLoad &window) {
        const QString text = window.findChild<QLabel *>("Label2")->text();
        if (window.findChild<QPushButton *>("CancelButton")->isEnabled())
            waitingWhilePolling &= text == QStringLiteral("Warten auf das Gerät…");
        if (text == QStringLiteral("Warten auf das Gerät…") || (!texts.isEmpty() && texts.last() == text))
            return;
        texts << text;
        lastChangeAt = clock.elapsed();
        if (firstChangeAt < 0)
            firstChangeAt = lastChangeAt;
    });

    DownloadCommand(*m_window, m_messages);

    QVERIFY(m_messages.warnings.isEmpty());
    QVERIFY(waitingWhilePolling);
    QVERIFY2(texts.size() >= 5, qPrintable(texts.join(" | ")));
    // At most one change per 100 ms, and one more for the end.
    const qint64 changes = texts.size() - 1;
    QVERIFY2(changes <= (lastChangeAt - firstChangeAt) / 100 + 2,
        qPrintable(QStringLiteral("%1 changes in %2 ms: %3")
                       .arg(changes)
                       .arg(lastChangeAt - firstChangeAt)
                       .arg(texts.join(" | "))));
    const QRegularExpression german(
        QStringLiteral("^(Empfang: |Abschluss in ([123]) s: )(\\d{1,3}(?:\\.\\d{3})*) Bytes, (\\d+) Zeilen$"));
    qint64 lastBytes = 0;
    for (const QString &text : texts) {
        const QRegularExpressionMatch match = german.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        const qint64 bytes = match.captured(3).remove('.').toLongLong();
        QVERIFY2(bytes >= lastBytes, qPrintable(texts.join(" | ")));
        lastBytes = bytes;
    }
    // The 3 s of silence after the last byte are counted down, on the count
    // the working file holds.
    QVERIFY2(texts.last().startsWith("Abschluss in ") && texts.last().endsWith(" s: 1.500 Bytes, 61 Zeilen"),
        qPrintable(texts.join(" | ")));
}

void tst_DownloadEndToEnd::cancelWhilePolling()
{
    Controller controller({ .quietPolls = 1000000, .protocol = {} });
    QVERIFY2(controller.isReady(), "no pseudo-terminal");
    // A saved protocol is open; the cancelled download must leave it whole.
    const QString saved = TestEnvironment::root() + QStringLiteral("/saved.qvl");
    put(saved, ProtocolFormat::encode("\r\nWeld 1\r\nWeld 2\r\n").bytes);
    OpenFileCommand(*m_window, saved);
    QCOMPARE(m_window->textView().wholeText(), QStringLiteral("\r\nWeld 1\r\nWeld 2\r\n"));
    const auto watch = whileDataLoadOpen([&controller](DataLoad &window) {
        auto *cancel = window.findChild<QPushButton *>("CancelButton");
        if (controller.simulator().pollCount() >= 2 && cancel->isEnabled())
            QTest::mouseClick(cancel, Qt::LeftButton);
    });

    DownloadCommand(*m_window, m_messages);

    QCOMPARE(m_messages.warnings, QStringList { ResText(1075) });
    QCOMPARE(m_window->textView().wholeText(), QStringLiteral("\r\nWeld 1\r\nWeld 2\r\n"));
    QCOMPARE(m_window->documentPanel(), QDir::toNativeSeparators(saved));
    QCOMPARE(appState().CurrentFile, QDir::toNativeSeparators(saved));
    QCOMPARE(appState().DialogOk, FlagFalse);
    QCOMPARE(appState().DataUnsaved, FlagFalse);
    QCOMPARE(appState().NoData, FlagFalse);
    QCOMPARE(contentOf(WorkingFile()), QByteArray());
    // The port was closed: it opens again.
    const SerialHandle again = OpenComPort(controller.port(), QStringLiteral("19200,N,8,2"));
    QVERIFY(again != InvalidPortHandle);
    CloseComPort(again);
}

void tst_DownloadEndToEnd::busyPort()
{
    Controller controller({ .protocol = "never sent\r\n" });
    QVERIFY2(controller.isReady(), "no pseudo-terminal");
    const SerialHandle held = OpenComPort(controller.port(), QStringLiteral("19200,N,8,1"));
    QVERIFY(held != InvalidPortHandle);
    m_window->textView().setPlainText("earlier text");

    DownloadCommand(*m_window, m_messages);
    CloseComPort(held);

    QCOMPARE(m_messages.warnings, QStringList { ResText(1083).arg(controller.port()) });
    QCOMPARE(m_window->textView().wholeText(), QStringLiteral("earlier text"));
    QCOMPARE(controller.simulator().pollCount(), 0);
}

void tst_DownloadEndToEnd::unplugMidTransfer()
{
    // The controller's end is driven by hand here: the cable goes 300 ms after
    // the last byte, long before the line would count as silent, and nothing
    // is still in flight that the kernel would drop with the line.
    PseudoTerminal terminal;
    QVERIFY2(terminal.isOpen(), qPrintable(terminal.errorString()));
    PtySimulatorLink link(terminal);
    WriteSetting(QStringLiteral("ComPort"), terminal.slavePath());
    std::thread controller([&link] {
        QByteArray poll;
        for (int tries = 0; tries < 100 && link.receive(poll, 50) != SimulatorLink::Receive::Bytes; ++tries) { }
        link.send("Weld 1\r\nWeld 2\r\nWeld 3, cut");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        link.hangUp();
    });

    DownloadCommand(*m_window, m_messages);
    controller.join();

    QCOMPARE(m_window->textView().wholeText(), QStringLiteral("\r\nWeld 1\r\nWeld 2\r\nWeld 3, cut\r\n"));
    QCOMPARE(m_window->documentPanel(), ResText(1076));
    QCOMPARE(appState().DataUnsaved, FlagTrue);
    QCOMPARE(appState().NoData, FlagFalse);
    QCOMPARE(m_messages.warnings, QStringList { ResText(1095).arg(terminal.slavePath()) });
}

void tst_DownloadEndToEnd::controllerHangsUpMidLine()
{
    const QByteArray protocol = "Weld 1\r\nWeld 2\r\nWeld 3, cut off here\r\n";
    Controller controller({ .protocol = protocol, .hangUpAfter = protocol.indexOf("off") });
    QVERIFY2(controller.isReady(), "no pseudo-terminal");

    DownloadCommand(*m_window, m_messages);

    QCOMPARE(m_window->textView().wholeText(), QStringLiteral("\r\nWeld 1\r\nWeld 2\r\nWeld 3, cut \r\n"));
    QCOMPARE(appState().DataUnsaved, FlagTrue);
    QCOMPARE(m_messages.warnings, QStringList { ResText(1095).arg(controller.port()) });
}

ORLO_TEST_MAIN(tst_DownloadEndToEnd)
#include "tst_downloadendtoend.moc"
