// orlo-stelvo-station as its own process, with the simulated controller at
// the far end of a pseudo-terminal: protocols in a row, its command line,
// and the Download command while it runs, declined and lent the port. Its faults are in
// tests/faults/tst_stationfaults.cpp.
#include "app/frmmain.h"
#include "archive/archivesettings.h"
#include "base/appstate.h"
#include "base/settingsstore.h"
#include "common/fakedesktop.h"
#include "common/modalwindow.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/protocolformat.h"
#include "documents/protocolview.h"
#include "download/dataload.h"
#include "download/downloadcommand.h"
#include "download/simulatedcontroller.h"
#include "i18n/languagecode.h"
#include "i18n/stringtable.h"
#include "simulator/protocolstream.h"
#include "stationrig.h"

#include <QDir>
#include <QPushButton>
#include <QtTest>

#include <csignal>

namespace {
constexpr int Quiet = 1000000; // polls left unanswered: a controller nobody starts

// A protocol as the controller sends it: LF line ends, SI page breaks and
// stray bytes in its lines, and what a download puts in the working file.
const QByteArray Text = "Protocol 17 \"Stelvo\"\r\nWeld  Current   Time\r\n1     12,5 kA   0,2 s\r\n\f\r\n"
                        "Page 2\r\nlast line";
const QByteArray Received = "\r\nProtocol 17 \"Stelvo\"\r\nWeld  Current   Time\r\n1     12,5 kA   0,2 s\r\n"
                            "\r\n\f\r\nPage 2\r\nlast line\r\n";
const QByteArray Stream = protocolStream(Text, { LineEnd::Lf, PageBreak::ShiftIn, {}, QByteArray("\x1b\xff", 2) });
constexpr int ReceivedLines = 8;

QString textIn(qint16 langOffset, qint16 id)
{
    const qint16 before = appState().LangOffset;
    appState().LangOffset = langOffset;
    const QString text = ResText(id);
    appState().LangOffset = before;
    return text;
}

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
} // namespace

class tst_Station : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void threeProtocolsInARow();
    void protocolThatNoFileCanHold();
    void wrongUsage_data();
    void wrongUsage();
    void helpAndVersion();
    void downloadFindsThePortHeld();
    void downloadPausesTheStation_data();
    void downloadPausesTheStation();

private:
    QString m_archive;
};

void tst_Station::init()
{
    TestEnvironment::clearSettings();
    resetAppState();
    m_archive = TestEnvironment::root() + QStringLiteral("/archive-") + QTest::currentTestFunction();
    if (QTest::currentDataTag())
        m_archive += QLatin1Char('-') + QString::number(qHash(QLatin1String(QTest::currentDataTag())));
    QVERIFY(QDir().mkpath(m_archive));
}

void tst_Station::threeProtocolsInARow()
{
    QVERIFY(!ProtocolFormat::encode(Received).unstorable);
    SimulatedController controller({ .protocol = Stream, .repeat = true, .transfers = 3 });
    QVERIFY2(controller.isReady(), qPrintable(controller.failure()));
    // No options: the program's settings, the line parameters by the
    // Download command's rule (no "Parameters" stored: 19200,N,8,2).
    WriteSetting(SettingKeys::ComPort, controller.port());
    setArchiveFolder(m_archive);
    StationProcess station({});

    QTRY_VERIFY_WITH_TIMEOUT(logLines(m_archive).size() == 3, HangMs);
    // Polling goes on, unanswered.
    const int polls = controller.simulator().pollCount();
    QTRY_VERIFY_WITH_TIMEOUT(controller.simulator().pollCount() >= polls + 3, HangMs);
    station.signal(SIGTERM);
    QVERIFY(station.waitForExit());
    QCOMPARE(station.exitStatus(), QProcess::NormalExit);
    QCOMPARE(station.exitCode(), 0);

    const QStringList files = archivedFiles(m_archive);
    QCOMPARE(files.size(), 3);
    const QStringList log = logLines(m_archive);
    QCOMPARE(log.size(), 3);
    QStringList expectedEvents { ResText(1240).arg(
        controller.port(), "19200,N,8,2", m_archive, spoolFolderFor(controller.port())) };
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(contentOf(QDir(m_archive).filePath(files[i])), ProtocolFormat::encode(Received).bytes);
        QVERIFY2(log[i].contains(QStringLiteral(",%1,\"19200,N,8,2\",completed,%2,%3,%4")
                                     .arg(controller.port())
                                     .arg(Stream.size())
                                     .arg(ReceivedLines)
                                     .arg(files[i])),
            qPrintable(log[i]));
        expectedEvents << ResText(1241) << ResText(1242).arg(files[i]).arg(Stream.size()).arg(ReceivedLines);
    }
    expectedEvents << ResText(1256);
    QCOMPARE(station.events(), expectedEvents);
    QCOMPARE(station.malformed(), QStringList());
    QVERIFY(QDir(spoolFolderFor(controller.port())).entryList({ "*.rx", "*.item" }, QDir::Files).isEmpty());

    // On the wire: poll bytes alone, and after each protocol no poll before
    // the 3 s of silence that ended it (less what a late look at the clock on
    // a loaded machine may take off). How soon they come: bench/station.
    QCOMPARE(controller.simulator().unexpectedByteCount(), 0);
    const QList<qint64> times = controller.simulator().pollTimes();
    const QList<qint64> ends = controller.simulator().transferEndTimes();
    QCOMPARE(ends.size(), 3);
    for (int i = 1; i < times.size(); ++i) {
        const auto end = std::find_if(
            ends.cbegin(), ends.cend(), [&](qint64 end) { return end >= times[i - 1] && end < times[i]; });
        const qint64 gap = end == ends.cend() ? times[i] - times[i - 1] : times[i] - *end;
        QVERIFY2(end == ends.cend() || gap >= 3000,
            qPrintable(QStringLiteral("poll %1: +%2 ms%3")
                           .arg(i + 1)
                           .arg(gap)
                           .arg(end == ends.cend() ? "" : " after a protocol")));
    }
}

void tst_Station::protocolThatNoFileCanHold()
{
    // A character that the scrambler would turn into no character: the
    // Download command logs such a protocol without a file and leaves its
    // text in the view; the station keeps the text beside its spool.
    QByteArray line;
    for (int c = 160; c < 256 && line.isEmpty(); ++c) {
        if (ProtocolFormat::encode(QByteArray("\r\nWeld ") + char(c) + "\r\n").unstorable)
            line = QByteArray("Weld ") + char(c);
    }
    QVERIFY(!line.isEmpty());
    SimulatedController controller({ .protocol = line + "\r\n" });
    QVERIFY2(controller.isReady(), qPrintable(controller.failure()));
    StationProcess station({ "--port", controller.port(), "--archive", m_archive });

    QTRY_VERIFY_WITH_TIMEOUT(logLines(m_archive).size() == 1, HangMs);
    QVERIFY(archivedFiles(m_archive).isEmpty());
    QVERIFY2(logLines(m_archive).first().contains(",completed,8,2,,,"), qPrintable(logLines(m_archive).first()));
    const QDir kept(spoolFolderFor(controller.port()) + "/unstorable");
    const QStringList texts = kept.entryList(QDir::Files);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(contentOf(kept.filePath(texts.first())), "\r\n" + line + "\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(
        station.events().value(2), ResText(1248).arg(8).arg(2).arg(2).arg(6).arg(kept.filePath(texts.first())), HangMs);
    QVERIFY(QDir(spoolFolderFor(controller.port())).entryList({ "*.item" }, QDir::Files).isEmpty());
}

void tst_Station::wrongUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("archiveSet");
    QTest::addColumn<QString>("told");
    const qint16 en = OffsetEnglish;
    QTest::newRow("unknown option") << QStringList { "--lang", "en", "--bogus" } << true
                                    << textIn(en, 1174).arg("--bogus");
    QTest::newRow("stray argument") << QStringList { "--lang", "en", "COM1" } << true << textIn(en, 1258).arg("COM1");
    QTest::newRow("option without its value")
        << QStringList { "--lang", "en", "--archive" } << false << textIn(en, 1175).arg("--archive");
    QTest::newRow("empty value") << QStringList { "--lang", "en", "--port=" } << true << textIn(en, 1175).arg("--port");
    // An option is never the value of the one before it: the station would
    // otherwise poll a port named "--lang" for ever.
    QTest::newRow("an option as the port") << QStringList { "--archive", "/srv/a", "--port", "--lang", "en" } << true
                                           << textIn(en, 1361).arg("--port", "--lang");
    QTest::newRow("an option as the last value") << QStringList { "--lang", "en", "--archive", "/srv/a", "--port",
        "--parameters=19200,N,8,1" } << true << textIn(en, 1361).arg("--port", "--parameters");
    QTest::newRow("an option as the language") << QStringList { "--port", "/dev/ttyS0", "--lang", "--archive",
        "/srv/a" } << true << textIn(systemLanguageOffset(), 1361).arg("--lang", "--archive");
    QTest::newRow("unknown language") << QStringList { "--lang", "en", "--lang", "fr" } << true
                                      << textIn(en, 1176).arg("fr");
    QTest::newRow("told in the language chosen")
        << QStringList { "--bogus", "--lang=de" } << true << textIn(OffsetGerman, 1174).arg("--bogus");
    QTest::newRow("line parameters that cannot be read") << QStringList { "--lang", "it", "--parameters",
        "fast" } << true << textIn(OffsetItalian, 1085).arg("fast").replace("\r\n", " ");
    QTest::newRow("no archive folder, neither given nor set")
        << QStringList { "--lang", "es", "--port", "/dev/ttyS0" } << false << textIn(OffsetSpanish, 1257);
}

void tst_Station::wrongUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, archiveSet);
    QFETCH(QString, told);
    if (archiveSet)
        setArchiveFolder(m_archive);
    const QDir spools(TestEnvironment::root() + "/data/orlo-stelvo/spool");
    const QStringList spoolsBefore = spools.entryList(QDir::Dirs | QDir::NoDotAndDotDot);

    StationProcess station(arguments, false);
    QVERIFY(station.waitForExit());
    QCOMPARE(station.exitCode(), 2);
    const QStringList error = station.standardError().split('\n');
    QCOMPARE(error.value(0), told);
    QVERIFY2(error.value(1).startsWith("usage: orlo-stelvo-station"), qPrintable(error.join('\n')));
    QCOMPARE(station.events(), QStringList());
    QCOMPARE(spools.entryList(QDir::Dirs | QDir::NoDotAndDotDot), spoolsBefore); // nothing was made
}

void tst_Station::helpAndVersion()
{
    StationProcess help({ "--help" });
    QVERIFY(help.waitForExit());
    QCOMPARE(help.exitCode(), 0);
    QVERIFY(help.malformed().value(0).startsWith("usage: orlo-stelvo-station [--port PORT]"));
    StationProcess version({ "--version" });
    QVERIFY(version.waitForExit());
    QCOMPARE(version.exitCode(), 0);
    QVERIFY2(
        version.malformed().value(0).startsWith("orlo-stelvo-station "), qPrintable(version.malformed().join('\n')));
}

void tst_Station::downloadFindsThePortHeld()
{
    // While the station polls, File > Download finds the port held and offers
    // to pause the station; declined, it says so as for any other program.
    SimulatedController controller({ .quietPolls = Quiet, .protocol = Stream });
    QVERIFY2(controller.isReady(), qPrintable(controller.failure()));
    StationProcess station({ "--port", controller.port(), "--archive", m_archive });
    QTRY_VERIFY_WITH_TIMEOUT(controller.simulator().pollCount() > 0, HangMs);
    WriteSetting(SettingKeys::ComPort, controller.port());
    frmMain window;
    window.textView().setPlainText("earlier text");
    MessageRecorder messages;
    messages.answerBox = [&messages](const FakeDesktop::Box &box) {
        if (box.buttons == QMessageBox::Ok)
            messages.warnings << box.text;
        return box.buttons == QMessageBox::Ok ? QMessageBox::Ok : QMessageBox::No;
    };

    DownloadCommand(window, messages);

    QCOMPARE(messages.boxTexts().value(0), ResText(1366).arg(controller.port()));
    QCOMPARE(messages.warnings, QStringList { ResText(1083).arg(controller.port()) });
    QCOMPARE(window.textView().wholeText(), QStringLiteral("earlier text"));
    const int polls = controller.simulator().pollCount();
    QTRY_VERIFY_WITH_TIMEOUT(controller.simulator().pollCount() > polls, HangMs);
    QCOMPARE(station.events().size(), 1); // started, nothing else
}

void tst_Station::downloadPausesTheStation_data()
{
    QTest::addColumn<bool>("duringAProtocol");
    QTest::newRow("while it polls") << false;
    // The protocol runs to its end and is archived before the port is lent.
    QTest::newRow("while it receives a protocol") << true;
}

void tst_Station::downloadPausesTheStation()
{
    // Asked, the station lets go of the port: the download polls the
    // controller itself (here until Cancel), and once it has ended the
    // station takes the port back and polls again. The log has it in order.
    QFETCH(bool, duringAProtocol);
    SimulatedController controller(duringAProtocol
            ? SimulatorScript { .protocol = Stream, .bytesPerSecond = 50 }
            : SimulatorScript { .quietPolls = Quiet, .protocol = Stream });
    QVERIFY2(controller.isReady(), qPrintable(controller.failure()));
    WriteSetting(SettingKeys::ComPort, controller.port());
    setArchiveFolder(m_archive);
    frmMain window;
    StationProcess station({});
    QTRY_VERIFY_WITH_TIMEOUT(controller.simulator().pollCount() > 0, 60000);
    if (duringAProtocol)
        QVERIFY(station.waitForEvent(ResText(1241), 60000));
    MessageRecorder messages;
    messages.answerBox = [&messages](const FakeDesktop::Box &box) {
        if (box.buttons == QMessageBox::Ok)
            messages.warnings << box.text;
        return box.buttons == QMessageBox::Ok ? QMessageBox::Ok : QMessageBox::Yes;
    };
    bool pausedWhileOpen = false, downloadPolled = false;
    answerNextWindow<DataLoad>(
        [&](DataLoad &dialog) {
            pausedWhileOpen = station.events().contains(ResText(1367).arg(controller.port()));
            const int polls = controller.simulator().pollCount();
            downloadPolled = QTest::qWaitFor([&] { return controller.simulator().pollCount() >= polls + 3; }, 60000);
            dialog.findChild<QPushButton *>("CancelButton")->click();
        },
        nullptr, nullptr, 60000);

    DownloadCommand(window, messages);

    QCOMPARE(messages.boxTexts().value(0), ResText(1366).arg(controller.port()));
    QVERIFY(pausedWhileOpen);
    QVERIFY(downloadPolled);
    QCOMPARE(messages.warnings, QStringList { ResText(1075) }); // the Cancel
    QVERIFY(station.waitForEvent(ResText(1254).arg(controller.port()), 60000));
    const int polls = controller.simulator().pollCount();
    QTRY_VERIFY_WITH_TIMEOUT(controller.simulator().pollCount() >= polls + 3, 60000);
    QStringList told { ResText(1367).arg(controller.port()), ResText(1254).arg(controller.port()) };
    QStringList logged { "port paused", "cancelled", "port back" };
    if (duringAProtocol) {
        const QString file = archivedFiles(m_archive).value(0);
        told.prepend(ResText(1242).arg(file).arg(Stream.size()).arg(ReceivedLines));
        told.prepend(ResText(1241));
        logged.prepend("completed");
    }
    QCOMPARE(station.events().mid(1), told);
    QStringList outcomes;
    for (const QString &line : logLines(m_archive))
        outcomes << logOutcome(line);
    QCOMPARE(outcomes, logged);
    QCOMPARE(controller.simulator().unexpectedByteCount(), 0);
    QVERIFY(station.running());
}

ORLO_TEST_MAIN(tst_Station)
#include "tst_station.moc"
