// Download against a line or a disk that fails, through the command's real
// message boxes, read word for word in German: a missing port, a port in use,
// a controller that hangs up part way, and a working file that fills the disk.
#include "app/frmmain.h"
#include "archive/archivesettings.h"
#include "base/appstate.h"
#include "base/settingsstore.h"
#include "common/messageboxes.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/cp1252.h"
#include "documents/protocolformat.h"
#include "documents/protocolview.h"
#include "documents/workingfile.h"
#include "download/downloadcommand.h"
#include "download/scriptedport.h"
#include "download/simulatedcontroller.h"
#include "faults/filesizelimit.h"
#include "i18n/stringtable.h"
#include "serial/serialinit.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <thread>

namespace {
// The title every message box in these tests is expected to carry.
const QString Caution = QStringLiteral("Achtung!");
// What the document panel is expected to show once received text is unsaved.
const QString NotSaved = QStringLiteral("Nicht gespeichert");
// Put into the view before each test, so a fault that shows nothing leaves this text to compare
// with.
const QString EarlierText = QStringLiteral("earlier text");

// The controller on its own thread at the far end of a fresh pseudo-terminal.
using Controller = SimulatedController;

// The real command with a scripted line: every read answers at once.
class ScriptedLine : public DownloadLine
{
public:
    // Each openPort hands out a fresh ScriptedPort primed with the same protocol and returns it
    // without keeping it.
    explicit ScriptedLine(QByteArray protocol)
        : m_protocol(std::move(protocol))
    {
    }
    SerialHandle openPort(const QString &, const QString &, OpenError &) override
    {
        auto *port = new ScriptedPort;
        port->answerBytes(m_protocol);
        return port;
    }

private:
    QByteArray m_protocol;
};

// Lines are appended until the text reaches at least 100 000 bytes; the non-ASCII bytes make the
// view's cp1252 decoding part of the comparison.
QByteArray longProtocol()
{
    QByteArray protocol;
    for (int line = 1; protocol.size() < 100'000; ++line)
        protocol += "Naht " + QByteArray::number(line) + ": 350 \xb0" + "C, 12 \xb5m\r\n";
    return protocol;
}

// Counts lines as LineReader splits them, the same count the archive log is expected to record.
qsizetype lineCount(QByteArrayView text)
{
    qsizetype lines = 0;
    for (LineReader reader(text); !reader.atEnd(); reader.readLine())
        ++lines;
    return lines;
}

enum class LineFault { MissingPort, BusyPort, HangUpMidTransfer };
} // namespace

Q_DECLARE_METATYPE(LineFault)

class tst_DownloadFaults : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void lineFaults_data();
    void lineFaults();
    void workingFileFillsTheDisk();
    void fullWorkingFileIsArchivedAsWritten();

private:
    std::unique_ptr<frmMain> m_window;
};

// Starts each test in German with no saved settings and no working file, so what the working file
// holds comes from this test alone.
void tst_DownloadFaults::init()
{
    TestEnvironment::clearSettings();
    resetAppState();
    appState().LangOffset = OffsetGerman;
    QFile::remove(WorkingFile());
    m_window = std::make_unique<frmMain>();
    m_window->textView().setPlainText(EarlierText);
    appState().NoData = FlagFalse;
}

void tst_DownloadFaults::cleanup()
{
    appState().DataUnsaved = FlagFalse; // no question when the window goes
    m_window.reset();
}

void tst_DownloadFaults::lineFaults_data()
{
    QTest::addColumn<LineFault>("fault");
    QTest::addColumn<QString>("message"); // %1: the port
    QTest::addColumn<QString>("text"); // in the view afterwards
    QTest::newRow("missing port") << LineFault::MissingPort << "Serielle Schnittstelle nicht gefunden!\r\n%1"
                                  << EarlierText;
    QTest::newRow("port in use") << LineFault::BusyPort
                                 << "Serielle Schnittstelle wird von einem anderen Programm benutzt!\r\n%1"
                                 << EarlierText;
    // The view shows the leading empty line, the two whole lines and the cut line ended by CR LF;
    // indexOf("itten") is 32, the 8 + 8 + 16 bytes up to "abgeschn".
    QTest::newRow("controller hangs up mid-transfer")
        << LineFault::HangUpMidTransfer
        << "Die Verbindung zum Gerät ist abgebrochen:\r\n%1\r\nDie bisher empfangenen Zeilen werden angezeigt."
        << "\r\nNaht 1\r\nNaht 2\r\nNaht 3, abgeschn\r\n";
}

void tst_DownloadFaults::lineFaults()
{
    QFETCH(LineFault, fault);
    QFETCH(QString, message);
    QFETCH(QString, text);
    const QByteArray protocol = "Naht 1\r\nNaht 2\r\nNaht 3, abgeschnitten\r\n";
    SimulatorScript script { .protocol = protocol };
    if (fault == LineFault::HangUpMidTransfer)
        script.hangUpAfter = protocol.indexOf("itten");
    Controller controller(script);
    if (!controller.failure().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no pseudo-terminal: %1").arg(controller.failure())));
    // The missing-port row names a device path no pseudo-terminal creates; the other rows use the
    // controller's own port.
    const QString port = fault == LineFault::MissingPort ? QStringLiteral("/dev/ttyORLO-missing") : controller.port();
    WriteSetting(QStringLiteral("ComPort"), port);
    SerialHandle held = InvalidPortHandle;
    // The test opens the port itself before the command runs, so the command finds it in use; it
    // is closed only after the command returns.
    if (fault == LineFault::BusyPort) {
        held = OpenComPort(port, QStringLiteral("19200,N,8,1"));
        QVERIFY(held != InvalidPortHandle);
    }

    MessageBoxes boxes;
    // The whole command runs here; the timer in boxes answers its message boxes while it waits on
    // them.
    DownloadCommand(*m_window);
    if (held != InvalidPortHandle)
        CloseComPort(held);

    QCOMPARE(boxes.titles, QStringList { Caution });
    QCOMPARE(boxes.texts, QStringList { message.arg(port) });
    QCOMPARE(m_window->textView().wholeText(), text);
    // Only the hang-up leaves received lines, which mark the document unsaved and set the panel.
    const bool received = fault == LineFault::HangUpMidTransfer;
    QCOMPARE(appState().DataUnsaved, received ? FlagTrue : FlagFalse);
    if (received)
        QCOMPARE(m_window->documentPanel(), NotSaved);
}

void tst_DownloadFaults::workingFileFillsTheDisk()
{
    const QByteArray protocol = longProtocol();
    // 20 000 bytes is well under the 100 000-byte protocol, so the disk fills mid-transfer and,
    // here, mid-line.
    const qint64 limit = 20'000;
    MessageBoxes boxes;
    ScriptedLine line(protocol);
    {
        // The guard's scope closes before the checks, so the limit is back to its saved value when
        // the results are read.
        FileSizeLimit full(limit);
        QVERIFY(full.isActive());
        DownloadCommand(*m_window, line);
    }

    QCOMPARE(boxes.titles, QStringList { Caution });
    QCOMPARE(boxes.texts,
        QStringList { QStringLiteral("Die Arbeitsdatei kann nicht geschrieben werden:\r\n%1\r\n%2")
                          .arg(QDir::toNativeSeparators(WorkingFile()), qt_error_string(EFBIG)) });
    // What reached the file is shown, to be saved elsewhere.
    const QByteArray written = contentOf(WorkingFile());
    QCOMPARE(written.size(), limit);
    // The file holds exactly the first limit bytes of the leading CR LF and the protocol.
    QVERIFY(("\r\n" + protocol).startsWith(written));
    // The view shows those same bytes decoded from cp1252, including the cut last line.
    QCOMPARE(m_window->textView().wholeText(), fromCp1252(written));
    QCOMPARE(appState().DataUnsaved, FlagTrue);
    QCOMPARE(m_window->documentPanel(), NotSaved);
}

void tst_DownloadFaults::fullWorkingFileIsArchivedAsWritten()
{
    // The disk fills at a line end, so that the archive copy of what the
    // working file holds (as many bytes) still fits under the same limit.
    QTemporaryDir archive;
    QVERIFY(archive.isValid());
    setArchiveFolder(archive.path());
    const QByteArray protocol = longProtocol();
    // The limit is the position of the first CR LF at or after offset 20 000 in the working-file
    // bytes, plus 2: a CR LF found at 20 010 gives 20 012, ending the file right after a line end.
    const qint64 limit = ("\r\n" + protocol).indexOf("\r\n", 20'000) + 2;
    const QDir folder(archive.path());
    const QString log = folder.filePath(QStringLiteral("downloads.csv"));
    QStringList filesWhileFirstShown;
    QByteArray logWhileFirstShown;
    MessageBoxes boxes;
    // Only the first box's moment is captured: the folder's files and the log as they stand while
    // it waits for OK.
    boxes.whileShown = [&] {
        if (boxes.texts.size() == 1) {
            filesWhileFirstShown = folder.entryList(QDir::Files, QDir::Name);
            logWhileFirstShown = contentOf(log);
        }
    };
    ScriptedLine line(protocol);
    {
        FileSizeLimit full(limit);
        QVERIFY(full.isActive());
        DownloadCommand(*m_window, line);
    }

    // Only the working file's message: the record was kept without trouble.
    QCOMPARE(boxes.texts,
        QStringList { QStringLiteral("Die Arbeitsdatei kann nicht geschrieben werden:\r\n%1\r\n%2")
                          .arg(QDir::toNativeSeparators(WorkingFile()), qt_error_string(EFBIG)) });
    const QByteArray written = contentOf(WorkingFile());
    QCOMPARE(written.size(), limit);
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    // The folder holds the archive copy and the log; the test expects the copy to sort first by
    // name.
    QCOMPARE(files.size(), 2);
    QCOMPARE(ProtocolFormat::decode(contentOf(folder.filePath(files.first()))), written);
    // The expected log row: the reason, the full protocol size received, the line count of what
    // the working file holds, the copy's name and the SHA-256 of the copy's bytes.
    const QByteArray logged = ",working file failed," + QByteArray::number(protocol.size()) + ','
        + QByteArray::number(lineCount(written)) + ',' + files.first().toUtf8() + ','
        + QCryptographicHash::hash(contentOf(folder.filePath(files.first())), QCryptographicHash::Sha256).toHex() + ',';
    QVERIFY2(contentOf(log).contains(logged), contentOf(log).constData());
    // A crash while the message waited for OK would have left both.
    QCOMPARE(filesWhileFirstShown, files);
    QCOMPARE(logWhileFirstShown, contentOf(log));
}

// The full application main is used because this test builds a window and real message boxes.
ORLO_TEST_MAIN(tst_DownloadFaults)
#include "tst_downloadfaults.moc"
