// Downloads through a pseudo-terminal with the simulated controller, the
// archive turned on: what lands in the archive folder and in its log, and
// what the user is told.
#include "app/frmmain.h"
#include "archive/archivesettings.h"
#include "archive/frmarchive.h"
#include "archive/pendingloglines.h"
#include "base/apppaths.h"
#include "base/appstate.h"
#include "base/settingsstore.h"
#include "common/dialogtesting.h"
#include "common/fakedesktop.h"
#include "common/hangwait.h"
#include "common/modalwindow.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/cp1252.h"
#include "documents/protocolformat.h"
#include "documents/protocolview.h"
#include "documents/workingfile.h"
#include "download/dataload.h"
#include "download/downloadcommand.h"
#include "download/simulatedcontroller.h"
#include "faults/readonlyguard.h"
#include "i18n/stringtable.h"
#include "serial/serialinit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace {
// The bytes the simulated controller sends, 19 of them, which the completed case expects as the
// log's bytes received.
const QByteArray Protocol = "Weld 1\r\nWeld 2 \xb5s\r\n";
// What the view should hold after a full download of Protocol: a line end in front, then the
// protocol as text. Its three line ends match the 3 lines the log expects.
const QString Received = QString::fromUtf8("\r\nWeld 1\r\nWeld 2 µs\r\n");

// A simulated controller that writes its port to the ComPort setting as it is built, so each
// DownloadCommand in these cases reaches it with no further setup.
class Controller : public SimulatedController
{
public:
    explicit Controller(SimulatorScript script)
        : SimulatedController(std::move(script))
    {
        WriteSetting(QStringLiteral("ComPort"), port());
    }
};

// Records the messages, and what the archive folder held while the first
// one was on screen; a fixed clock when the test sets one.
class RecordingHooks : public DownloadLine
{
public:
    // A message, shown to the test in place of the user.
    void warn(const QString &text)
    {
        // The snapshot is taken at the first message only, and only when a case has set folder.
        // Later messages leave it as it was, so it shows the folder just before the user would
        // have seen anything.
        if (warnings.isEmpty() && !folder.isEmpty()) {
            const QDir dir(folder);
            filesAtFirstMessage = dir.entryList(QDir::Files, QDir::Name);
            logAtFirstMessage = contentOf(dir.filePath(QStringLiteral("downloads.csv")));
        }
        warnings.append(text);
    }
    // With clock set, the download's now() returns that fixed time, so cases that set it can write
    // out archive names to the second.
    QDateTime now() override { return clock.isValid() ? clock : DownloadLine::now(); }
    QStringList warnings;
    QDateTime clock;
    QString folder; // the archive folder to look into
    QStringList filesAtFirstMessage;
    QByteArray logAtFirstMessage;
};

// Presses Cancel once the controller has been polled twice.
void cancelAfterTwoPolls(const Controller &controller)
{
    // Registered before DownloadCommand runs and acts on the next DataLoad window. The controller
    // is captured by reference, so it must outlive that window.
    answerNextWindow<DataLoad>([&controller](DataLoad &window) {
        auto *cancel = window.findChild<QPushButton *>("CancelButton");
        // Waits at most HangMs for the second poll and clicks only while Cancel is enabled. If the
        // wait runs out, nothing is pressed.
        if (QTest::qWaitFor([&] { return controller.simulator().pollCount() >= 2; }, HangMs) && cancel->isEnabled())
            QTest::mouseClick(cancel, Qt::LeftButton);
    });
}

// A CSV line split into its fields (quoted fields as spreadsheets read them).
QStringList csvFields(const QString &line)
{
    // Walks the line once and flips quoted at each lone quote. A doubled quote inside quotes adds
    // one quote, and a comma splits only outside quotes, so a,"b,""c""" gives a and b,"c". An
    // empty line gives one empty field. An unclosed quote keeps the rest of the line in the last
    // field.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            field += c;
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    return fields << field;
}
} // namespace

// Runs downloads against the pseudo-terminal controller with the archive folder set to a fresh
// temporary folder in init, then checks the view, the folder's files, the log and the messages.
class tst_ArchiveDownloads : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void completedDownloadArchivedAndLogged();
    void brokenLineArchivesWhatArrived();
    void cancelledDownloadOnlyLogged();
    void portNotOpenedLogged();
    void recordKeptBeforeTheFirstMessage_data();
    void recordKeptBeforeTheFirstMessage();
    void readOnlyFolderLosesNothing_data();
    void readOnlyFolderLosesNothing();
    void twoDownloadsInTheSameSecond();
    void logLineKeptWhileTheLogIsLocked();
    void archiveOffWritesNothing();

private:
    // Both work on the temporary folder made in init. folderFiles lists plain files only, sorted
    // by name, so archive copies, whose names start with digits, come before downloads.csv.
    QString folderFile(const QString &name) const { return QDir(m_folder->path()).filePath(name); }
    QStringList folderFiles() const { return QDir(m_folder->path()).entryList(QDir::Files, QDir::Name); }
    // The log's lines after its header, each split into fields.
    QList<QStringList> logLines() const;

    // Destroyed in cleanup before m_desktop and built anew in each init.
    std::unique_ptr<frmMain> m_window;
    std::unique_ptr<QTemporaryDir> m_folder;
    RecordingHooks m_hooks;
    // The messages go to m_hooks; questions show for real.
    std::unique_ptr<FakeDesktop> m_desktop;
};

void tst_ArchiveDownloads::init()
{
    // Each case starts from empty settings and state, with no working file left by an earlier
    // case.
    TestEnvironment::clearSettings();
    resetAppState();
    QFile::remove(WorkingFile());
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // Turns the archive on for every case. The cases that need it off, or set through the dialog,
    // clear it again.
    setArchiveFolder(m_folder->path());
    QDir(PendingLogLines::folder()).removeRecursively(); // lines kept for an earlier case's folder
    // A work directory that the completed case checks is left unchanged by the archive copy.
    appState().WorkDir = QStringLiteral("/home/welder/protocols/");
    // The working file goes under the test root. The working-file case points this at a folder
    // that does not exist.
    AppPaths::setWorkingDirForTesting(TestEnvironment::root() + QStringLiteral("/work"));
    m_window = std::make_unique<frmMain>();
    // A fresh RecordingHooks, so no messages, clock or folder carry over from the case before.
    m_hooks = RecordingHooks();
    m_desktop = std::make_unique<FakeDesktop>();
    // Messages go to m_hooks.warn instead of a dialog. The lambda reaches the current m_hooks
    // through this, so it sees the object just replaced.
    m_desktop->takeWarnings([this](const QString &text) { m_hooks.warn(text); });
}

// The window is destroyed before the fake desktop that takes its messages.
void tst_ArchiveDownloads::cleanup()
{
    m_window.reset();
    m_desktop.reset();
}

// Reads downloads.csv as UTF-8 and splits it on CRLF. The header must match exactly, and the file
// must end with a line end, which leaves an empty last element. On any mismatch it returns a
// single entry holding a marker and the text, so a QCOMPARE on the result prints what was found.
QList<QStringList> tst_ArchiveDownloads::logLines() const
{
    const QString log = QString::fromUtf8(contentOf(folderFile("downloads.csv")));
    QStringList lines = log.split(QStringLiteral("\r\n"));
    if (lines.value(0) != QLatin1String("time,port,parameters,outcome,bytes received,lines,archive file,sha256,chain")
        || lines.last() != QString())
        return { { QStringLiteral("<bad log>"), log } };
    // The fields as before, once the file's hash and the chain value are
    // seen in their place (tst_downloadlog and tst_archiveverifier check them).
    QList<QStringList> entries;
    // Skips the header and the empty element after the last line end.
    for (const QString &line : lines.mid(1, lines.size() - 2)) {
        QStringList fields = csvFields(line);
        const QString file = fields.value(6);
        // A line with no archive file must have an empty hash field. Otherwise the field must be
        // the hex SHA-256 of the file as it now lies in the folder.
        const QByteArray hash = file.isEmpty()
            ? QByteArray()
            : QCryptographicHash::hash(contentOf(folderFile(file)), QCryptographicHash::Sha256).toHex();
        // Requires nine fields, the hash as computed and a 64-character chain value. Only the
        // first seven go back, so the cases compare lines without knowing the chain.
        if (fields.size() != 9 || fields[7] != QLatin1String(hash) || fields[8].size() != 64)
            return { { QStringLiteral("<bad line>"), line } };
        entries << fields.mid(0, 7);
    }
    return entries;
}

void tst_ArchiveDownloads::completedDownloadArchivedAndLogged()
{
    Controller controller({ .busyPolls = 1, .protocol = Protocol });
    QVERIFY2(controller.isReady(), "no pseudo-terminal");
    // One second either side, since the archive name holds whole seconds and the download may
    // cross a second boundary.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    DownloadCommand(*m_window, m_hooks);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    QCOMPARE(m_hooks.warnings, QStringList());
    const QString viewText = m_window->textView().wholeText();
    QCOMPARE(viewText, Received);
    // The archive copy leaves the document as the download left it.
    QCOMPARE(appState().DataUnsaved, FlagTrue);
    QCOMPARE(appState().CurrentFile, QString());
    QCOMPARE(appState().WorkDir, QStringLiteral("/home/welder/protocols/"));
    QCOMPARE(m_window->documentPanel(), ResText(1076));

    const QStringList files = folderFiles();
    // Two files: the archive copy, which sorts first, and the log.
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.last(), QStringLiteral("downloads.csv"));
    const QString archived = files.first();
    const QRegularExpression named(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d)_(.+)\\.qvl$"));
    const QRegularExpressionMatch match = named.match(archived);
    QVERIFY2(match.hasMatch(), qPrintable(archived));
    const QDateTime namedAt = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QVERIFY2(namedAt >= before && namedAt <= after, qPrintable(archived));
    // The port part of the name is the port without its leading slash, with slashes turned to
    // underscores: /dev/pts/4 gives dev_pts_4.
    QCOMPARE(match.captured(2), controller.port().mid(1).replace('/', '_'));
    // The archive copy must decode to the view's text in CP1252, byte for byte.
    QCOMPARE(ProtocolFormat::decode(contentOf(folderFile(archived))), toCp1252(viewText).bytes);

    const QList<QStringList> log = logLines();
    QCOMPARE(log.size(), 1);
    const QStringList &line = log.first();
    QCOMPARE(line.size(), 7);
    const QDateTime loggedAt = QDateTime::fromString(line[0], Qt::ISODate);
    // The logged time must carry an offset or Z, not a bare local time, and must name the same
    // second as the file.
    QVERIFY2(loggedAt.isValid() && loggedAt.timeSpec() != Qt::LocalTime, qPrintable(line[0]));
    QVERIFY2(
        QRegularExpression(QStringLiteral("(Z|[+-]\\d\\d:\\d\\d)$")).match(line[0]).hasMatch(), qPrintable(line[0]));
    QCOMPARE(loggedAt.toSecsSinceEpoch(), namedAt.toSecsSinceEpoch());
    // Expects 19 bytes received, 3 lines (the line ends of Received), the parameters 19200,N,8,2
    // with no parameter setting written, and the archive name.
    QCOMPARE(line.mid(1),
        (QStringList { controller.port(), QStringLiteral("19200,N,8,2"), QStringLiteral("completed"),
            QString::number(Protocol.size()), QStringLiteral("3"), archived }));
}

void tst_ArchiveDownloads::brokenLineArchivesWhatArrived()
{
    // The controller hangs up after 28 bytes, the index of "off": two full lines of 8 bytes each
    // plus "Weld 3, cut ".
    const QByteArray protocol = "Weld 1\r\nWeld 2\r\nWeld 3, cut off here\r\n";
    const qsizetype sent = protocol.indexOf("off");
    Controller controller({ .protocol = protocol, .hangUpAfter = sent });
    QVERIFY2(controller.isReady(), "no pseudo-terminal");
    // A fixed clock, so the archive name can be written out in full.
    m_hooks.clock = QDateTime(QDate(2026, 12, 13), QTime(14, 5, 33));

    DownloadCommand(*m_window, m_hooks);

    // The download's own message first, nothing after it.
    QCOMPARE(m_hooks.warnings, QStringList { ResText(1095).arg(controller.port()) });
    // The cut-off line is closed with a line end in the view, which gives 4 line ends.
    QCOMPARE(m_window->textView().wholeText(), QStringLiteral("\r\nWeld 1\r\nWeld 2\r\nWeld 3, cut \r\n"));
    const QString archived
        = QStringLiteral("2026-12-13_14-05-33_") + controller.port().mid(1).replace('/', '_') + QStringLiteral(".qvl");
    QCOMPARE(folderFiles(), (QStringList { archived, QStringLiteral("downloads.csv") }));
    QCOMPARE(ProtocolFormat::decode(contentOf(folderFile(archived))),
        QByteArray("\r\nWeld 1\r\nWeld 2\r\nWeld 3, cut \r\n"));
    const QList<QStringList> log = logLines();
    QCOMPARE(log.size(), 1);
    // From the outcome on: broken line, the 28 bytes actually sent, 4 lines, and the archive name.
    QCOMPARE(log.first().mid(3), (QStringList { "broken line", QString::number(sent), "4", archived }));
}

void tst_ArchiveDownloads::cancelledDownloadOnlyLogged()
{
    // A million quiet polls and no protocol, so only Cancel ends the download.
    Controller controller({ .quietPolls = 1000000, .protocol = {} });
    QVERIFY2(controller.isReady(), "no pseudo-terminal");
    cancelAfterTwoPolls(controller);

    DownloadCommand(*m_window, m_hooks);

    QCOMPARE(m_hooks.warnings, QStringList { ResText(1075) });
    // A cancelled download leaves no archive copy, only a log line with 0 bytes, 0 lines and no
    // file name.
    QCOMPARE(folderFiles(), QStringList { "downloads.csv" });
    const QList<QStringList> log = logLines();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().mid(1), (QStringList { controller.port(), "19200,N,8,2", "cancelled", "0", "0", QString() }));
}

void tst_ArchiveDownloads::portNotOpenedLogged()
{
    Controller controller({ .protocol = "never sent\r\n" });
    QVERIFY2(controller.isReady(), "no pseudo-terminal");
    // Opens the port first and holds it, so the download cannot open it. It is closed only after
    // DownloadCommand returns.
    const SerialHandle held = OpenComPort(controller.port(), QStringLiteral("19200,N,8,1"));
    QVERIFY(held != InvalidPortHandle);
    // The log should record the parameters from this setting, not the ones used to hold the port.
    WriteSetting(QStringLiteral("Secret"), QStringLiteral("9600,E,7,1"));

    DownloadCommand(*m_window, m_hooks);
    CloseComPort(held);

    QCOMPARE(m_hooks.warnings, QStringList { ResText(1083).arg(controller.port()) });
    QCOMPARE(folderFiles(), QStringList { "downloads.csv" });
    const QList<QStringList> log = logLines();
    QCOMPARE(log.size(), 1);
    QCOMPARE(
        log.first().mid(1), (QStringList { controller.port(), "9600,E,7,1", "port not opened", "0", "0", QString() }));
}

// The causes of a download's first message, stored as int in the data rows.
enum class FirstMessage { BrokenLine, Cancelled, PortNotOpened, WorkingFileNotCreated };

void tst_ArchiveDownloads::recordKeptBeforeTheFirstMessage_data()
{
    QTest::addColumn<int>("cause");
    QTest::addColumn<int>("message"); // its text id
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("files"); // in the folder, the log included
    // A broken line leaves the archive copy and the log, 2 files. The other causes leave only the
    // log.
    QTest::newRow("broken line") << int(FirstMessage::BrokenLine) << 1095 << "broken line" << 2;
    QTest::newRow("cancelled") << int(FirstMessage::Cancelled) << 1075 << "cancelled" << 1;
    QTest::newRow("port not opened") << int(FirstMessage::PortNotOpened) << 1083 << "port not opened" << 1;
    QTest::newRow("working file not created")
        << int(FirstMessage::WorkingFileNotCreated) << 1086 << "working file failed" << 1;
}

void tst_ArchiveDownloads::recordKeptBeforeTheFirstMessage()
{
    // A crash, a kill or a power cut while the download's message waits for
    // OK must find the archive copy and the log line already written.
    QFETCH(int, cause);
    QFETCH(int, message);
    QFETCH(QString, outcome);
    QFETCH(int, files);
    const QByteArray protocol = "Weld 1\r\nWeld 2\r\nWeld 3, cut off here\r\n";
    SimulatorScript script { .protocol = protocol };
    // Each cause changes only the script field it needs; the others keep their defaults.
    if (cause == int(FirstMessage::BrokenLine))
        script.hangUpAfter = protocol.indexOf("off");
    if (cause == int(FirstMessage::Cancelled))
        script.quietPolls = 1000000;
    Controller controller(script);
    QVERIFY2(controller.isReady(), "no pseudo-terminal");
    SerialHandle held = InvalidPortHandle;
    if (cause == int(FirstMessage::PortNotOpened)) {
        held = OpenComPort(controller.port(), QStringLiteral("19200,N,8,1"));
        QVERIFY(held != InvalidPortHandle);
    }
    if (cause == int(FirstMessage::Cancelled))
        cancelAfterTwoPolls(controller);
    if (cause == int(FirstMessage::WorkingFileNotCreated))
        AppPaths::setWorkingDirForTesting(TestEnvironment::root() + QStringLiteral("/no/such/dir"));
    // Setting folder makes warn take its snapshot at the first message.
    m_hooks.folder = m_folder->path();

    DownloadCommand(*m_window, m_hooks);
    if (held != InvalidPortHandle)
        CloseComPort(held);

    QVERIFY(!m_hooks.warnings.isEmpty());
    // Messages carry arguments, so only the text before the first %1 of the message id is
    // compared.
    const QString opening = ResText(qint16(message)).section(QStringLiteral("%1"), 0, 0);
    QVERIFY2(m_hooks.warnings.first().startsWith(opening), qPrintable(m_hooks.warnings.first()));
    QCOMPARE(folderFiles().size(), files);
    QCOMPARE(logLines().size(), 1);
    QCOMPARE(logLines().first().value(3), outcome);
    // The folder and log at the first message must equal the folder and log at the end, so nothing
    // was written after the message appeared.
    QCOMPARE(m_hooks.filesAtFirstMessage, folderFiles());
    QCOMPARE(m_hooks.logAtFirstMessage, contentOf(folderFile("downloads.csv")));
}

void tst_ArchiveDownloads::readOnlyFolderLosesNothing_data()
{
    QTest::addColumn<qsizetype>("hangUpAfter"); // -1: the download completes
    QTest::addColumn<QString>("received");
    QTest::newRow("completed") << qsizetype(-1) << Received;
    // 8 bytes is the first protocol line with its line end, so the view ends up holding only that
    // line after the leading line end.
    QTest::newRow("broken line") << qsizetype(8) << QStringLiteral("\r\nWeld 1\r\n");
}

void tst_ArchiveDownloads::readOnlyFolderLosesNothing()
{
    QFETCH(qsizetype, hangUpAfter);
    QFETCH(QString, received);
    // German texts, so the archive message is also checked for a German word besides its text ids.
    appState().LangOffset = OffsetGerman;
    Controller controller({ .protocol = Protocol, .hangUpAfter = hangUpAfter });
    QVERIFY2(controller.isReady(), "no pseudo-terminal");
    // Makes the archive folder read-only while the guard lives. A non-empty failure means the
    // guard could not do it.
    ReadOnlyGuard guard(m_folder->path());
    QVERIFY2(guard.failure().isEmpty(), qPrintable(guard.failure()));

    DownloadCommand(*m_window, m_hooks);

    // The download's own message comes first, the archive's after it.
    const bool broken = hangUpAfter >= 0;
    QCOMPARE(m_hooks.warnings.size(), broken ? 2 : 1);
    if (broken)
        QCOMPARE(m_hooks.warnings.first(), ResText(1095).arg(controller.port()));
    const QString message = m_hooks.warnings.last();
    // The text before the first %1 of a message id, since the archive message carries arguments.
    const auto opening = [](int id) { return ResText(id).section(QStringLiteral("%1"), 0, 0); };
    QVERIFY2(message.startsWith(opening(1156)), qPrintable(message));
    QVERIFY2(message.contains(opening(1158)), qPrintable(message));
    QVERIFY2(message.endsWith(ResText(1161)), qPrintable(message));
    QVERIFY(message.contains(QStringLiteral("Protokoll")));
    // The text stays where the user can still save it.
    QCOMPARE(m_window->textView().wholeText(), received);
    QCOMPARE(appState().DataUnsaved, FlagTrue);
    QCOMPARE(appState().NoData, FlagFalse);
    // Nothing could be written to the read-only folder, so it stays empty.
    QCOMPARE(folderFiles(), QStringList());
}

void tst_ArchiveDownloads::twoDownloadsInTheSameSecond()
{
    // Turned on as the user does it, in the dialog of the File menu.
    setArchiveFolder(QString());
    bool missed = false;
    answerNextWindow<FrmArchive>(
        [this](FrmArchive &dialog) {
            QTest::keyClicks(&control<QLineEdit>(dialog, "txtFolder"), m_folder->path());
            QTest::mouseClick(&control<QCheckBox>(dialog, "chkArchive"), Qt::LeftButton);
            QTest::mouseClick(&control<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        },
        &missed);
    m_window->mnuArchive_Click();
    QVERIFY(!missed);
    QCOMPARE(archiveFolder(), m_folder->path());

    // repeat lets the controller send Protocol again for the second download.
    Controller controller({ .protocol = Protocol, .repeat = true });
    QVERIFY2(controller.isReady(), "no pseudo-terminal");
    m_hooks.clock = QDateTime(QDate(2026, 12, 13), QTime(14, 5, 33));

    DownloadCommand(*m_window, m_hooks);
    appState().DataUnsaved = FlagFalse; // as after a Save, so that no question comes
    DownloadCommand(*m_window, m_hooks);

    QCOMPARE(m_hooks.warnings, QStringList());
    const QString stem = QStringLiteral("2026-12-13_14-05-33_") + controller.port().mid(1).replace('/', '_');
    // Same second and same port, so the second copy gets _2 before the extension.
    const QStringList archived { stem + ".qvl", stem + "_2.qvl" };
    QCOMPARE(folderFiles(), archived + QStringList { "downloads.csv" });
    for (const QString &name : archived)
        QCOMPARE(ProtocolFormat::decode(contentOf(folderFile(name))), toCp1252(Received).bytes);
    const QList<QStringList> log = logLines();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].last(), archived[0]);
    QCOMPARE(log[1].last(), archived[1]);
}

void tst_ArchiveDownloads::logLineKeptWhileTheLogIsLocked()
{
    // Other writers hold the log's lock for longer than the wait: the lock
    // stays fresh, so it is not taken for one left behind.
    const QString lockPath = folderFile(QString::fromLatin1(DownloadLogLockName));
    // Holds the lock as another writer would. It must be taken at once, or the case stops.
    auto other = std::make_unique<QLockFile>(lockPath);
    QVERIFY(other->tryLock(0));
    std::atomic_bool released = false;
    // Touches the lock file every 200 ms. utimensat with null times sets them to now, so the
    // lock's age never grows.
    std::thread keepFresh([&] {
        while (!released) {
            ::utimensat(AT_FDCWD, QFile::encodeName(lockPath).constData(), nullptr, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    Controller controller({ .protocol = Protocol, .repeat = true });
    QVERIFY2(controller.isReady(), "no pseudo-terminal");
    m_hooks.clock = QDateTime(QDate(2026, 12, 13), QTime(14, 5, 33));

    DownloadCommand(*m_window, m_hooks);
    // Stops the toucher and joins it before the lock is released.
    released = true;
    keepFresh.join();
    other.reset();

    const QString stem = QStringLiteral("2026-12-13_14-05-33_") + controller.port().mid(1).replace('/', '_');
    QCOMPARE(m_hooks.warnings,
        QStringList { ResText(1303).arg(QDir::toNativeSeparators(folderFile("downloads.csv")) + "\r\n" + ResText(1237)) });
    QCOMPARE(folderFiles(), QStringList { stem + ".qvl" });
    QCOMPARE(QDir(PendingLogLines::folder()).entryList({ "*.json" }, QDir::Files).size(), 1);

    // The next download writes the waiting line first, then its own.
    appState().DataUnsaved = FlagFalse;
    // A minute later, so the second archive name differs from the first.
    m_hooks.clock = m_hooks.clock.addSecs(60);
    DownloadCommand(*m_window, m_hooks);
    QCOMPARE(m_hooks.warnings.size(), 1);
    const QList<QStringList> log = logLines();
    QCOMPARE(log.size(), 2);
    // The waiting line keeps the first download's time to the second, its first 19 characters. The
    // offset after them is taken from the line itself.
    QCOMPARE(log[0].first(), QStringLiteral("2026-12-13T14:05:33") + log[0].first().mid(19));
    QCOMPARE(log[0].last(), stem + ".qvl");
    // stem.mid(20) drops the 20-character time prefix and keeps the port part.
    QCOMPARE(log[1].last(), QStringLiteral("2026-12-13_14-06-33_") + stem.mid(20) + ".qvl");
    QVERIFY(QDir(PendingLogLines::folder()).entryList({ "*.json" }, QDir::Files).isEmpty());
    // Nothing is left waiting for a later write.
    QCOMPARE(PendingLogLines::writePending(), 0);
}

void tst_ArchiveDownloads::archiveOffWritesNothing()
{
    // With no archive folder set, the download still shows its text but writes nothing into the
    // temporary folder.
    setArchiveFolder(QString());
    Controller controller({ .protocol = Protocol });
    QVERIFY2(controller.isReady(), "no pseudo-terminal");

    DownloadCommand(*m_window, m_hooks);

    QCOMPARE(m_hooks.warnings, QStringList());
    QCOMPARE(m_window->textView().wholeText(), Received);
    QCOMPARE(folderFiles(), QStringList());
}

ORLO_TEST_MAIN(tst_ArchiveDownloads)
#include "tst_archivedownloads.moc"
