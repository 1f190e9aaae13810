// The capture station when things go wrong around it: an adapter unplugged
// in the middle of a protocol and plugged back (a symbolic link re-pointed
// to a new pseudo-terminal), a port another process holds, an archive folder
// that cannot be written, a stop and a kill in the middle of a protocol, and
// a journal that stops reading its lines, an intermediate folder on a full
// file system, a line that echoes what it is sent, a port the user may not
// open.
// Every protocol must end up in the archive once, with its line in the log.
#include "archive/archivesettings.h"
#include "base/appstate.h"
#include "common/specialfiles.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/protocolformat.h"
#include "documents/regularfile.h"
#include "download/simulatedcontroller.h"
#include "faults/readonlyguard.h"
#include "i18n/stringtable.h"
#include "serial/serialinit.h"
#include "station/stationrig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int Quiet = 1000000; // polls left unanswered

// Lines of 25 bytes, "Weld 01 ..." on; `lines` of them.
QByteArray weldLines(int lines)
{
    QByteArray text;
    for (int line = 1; line <= lines; ++line)
        text += "Weld " + QByteArray::number(line).rightJustified(2, '0') + ' ' + QByteArray(15, '.') + "\r\n";
    return text;
}

// What a download makes of a protocol sent with CR LF line ends.
QByteArray received(const QByteArray &sent)
{
    return "\r\n" + sent + (sent.endsWith("\r\n") ? "" : "\r\n");
}

// The beginning of a text that is part of the event's words ("port lost: ").
QString lead(qint16 id)
{
    return ResText(id).section(QStringLiteral("%1"), 0, 0);
}

// Points the link at a new target in one step, as udev does on a replug.
bool repoint(const QString &link, const QString &target)
{
    const QString fresh = link + QStringLiteral(".new");
    QFile::remove(fresh);
    return QFile::link(target, fresh) && std::rename(qPrintable(fresh), qPrintable(link)) == 0;
}

// The lines of the receiving file in the spool, once there is one; the
// spool as `root` leads to it (another process's mounts).
QByteArray receivingFile(const QString &port, const QString &root = {})
{
    const QDir spool(root + spoolFolderFor(port));
    const QStringList names = spool.entryList({ QStringLiteral("*.rx") }, QDir::Files);
    if (names.size() != 1)
        return {};
    const QByteArray bytes = contentOf(spool.filePath(names.first()));
    return bytes.mid(bytes.indexOf('\n') + 1);
}
// The station in a mount namespace of its own, its intermediate folder a
// file system of 64 KiB there; the test reaches it through /proc/<pid>/root.
QStringList smallSpoolLauncher(const QString &spool)
{
    return { QStringLiteral("unshare"), QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
        QStringLiteral("mkdir -p \"$0\" && mount -t tmpfs -o size=64k tmpfs \"$0\" && exec \"$@\""), spool };
}

bool mountsOfItsOwn()
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"),
        { QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$(mktemp -d)\"") });
    return probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// Fills the file system that holds `folder`, with the file "filler".
bool fill(const QString &folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray page(4096, 'x');
    while (filler.write(page) == page.size()) { }
    while (filler.write("x", 1) == 1) { }
    return filler.size() > 0;
}
} // namespace

class tst_StationFaults : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void unplugAndReplug();
    void portHeldAtStart();
    void archiveFolderUnwritable_data();
    void archiveFolderUnwritable();
    void logThatIsNoRegularFile_data();
    void logThatIsNoRegularFile();
    void stopDuringAProtocol_data();
    void stopDuringAProtocol();
    void killDuringAProtocolAndRestart();
    void outputGone();
    void spoolOnAFullDisk_data();
    void spoolOnAFullDisk();
    void portNotPermitted();
    void echoingLine_data();
    void echoingLine();

private:
    QStringList stationArguments(const QString &port) const
    {
        return { QStringLiteral("--port"), port, QStringLiteral("--archive"), m_archive };
    }
    QString m_archive;
    QString m_link;
};

void tst_StationFaults::init()
{
    resetAppState();
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        name += QLatin1Char('-') + QString::number(qHash(QLatin1String(QTest::currentDataTag())));
    m_archive = TestEnvironment::root() + QStringLiteral("/archive-") + name;
    m_link = TestEnvironment::root() + QStringLiteral("/ttyUSB-") + name;
    QVERIFY(QDir().mkpath(m_archive));
}

void tst_StationFaults::unplugAndReplug()
{
    // The adapter goes in the middle of the fourth line.
    const QByteArray first = weldLines(6);
    const qsizetype cut = 3 * 25 + 10;
    auto unplugged = std::make_unique<SimulatedController>(SimulatorScript { .protocol = first, .hangUpAfter = cut });
    QVERIFY2(unplugged->isReady(), qPrintable(unplugged->failure()));
    QVERIFY(QFile::link(unplugged->port(), m_link));
    StationProcess station(stationArguments(m_link));

    QVERIFY(station.waitForEvent(ResText(1251).arg(m_link)));
    unplugged.reset();
    // Plugged back: the stable name leads to another device now.
    const QByteArray second = weldLines(2);
    SimulatedController plugged({ .protocol = second });
    QVERIFY2(plugged.isReady(), qPrintable(plugged.failure()));
    QVERIFY(repoint(m_link, plugged.port()));
    QVERIFY(station.waitForEvent(ResText(1254).arg(m_link)));
    QTRY_VERIFY_WITH_TIMEOUT(logLines(m_archive).size() == 4, HangMs);

    const QStringList files = archivedFiles(m_archive);
    QCOMPARE(files.size(), 2);
    // The log line is written before its event is told.
    QVERIFY(station.waitForEvent(ResText(1242).arg(files[1]).arg(second.size()).arg(3)));
    QCOMPARE(archivedText(QDir(m_archive).filePath(files[0])), received(first.left(cut)));
    QCOMPARE(archivedText(QDir(m_archive).filePath(files[1])), received(second));
    const QStringList log = logLines(m_archive);
    QStringList outcomes;
    for (const QString &line : log)
        outcomes << logOutcome(line);
    QCOMPARE(outcomes, (QStringList { "broken line", "port lost", "port back", "completed" }));
    QCOMPARE(logArchiveFile(log[0]), files[0]);
    QCOMPARE(logArchiveFile(log[3]), files[1]);
    QCOMPARE(station.count(lead(1251)), 1);
    QCOMPARE(station.count(lead(1254)), 1);
    const QStringList events = station.events();
    QCOMPARE(events.mid(1),
        (QStringList { ResText(1241), ResText(1243).arg(files[0]).arg(cut).arg(5), ResText(1251).arg(m_link),
            ResText(1254).arg(m_link), ResText(1241), ResText(1242).arg(files[1]).arg(second.size()).arg(3) }));
}

void tst_StationFaults::portHeldAtStart()
{
    SimulatedController controller({ .quietPolls = Quiet, .protocol = {} });
    QVERIFY2(controller.isReady(), qPrintable(controller.failure()));
    const SerialHandle held = OpenComPort(controller.port(), QStringLiteral("19200,N,8,1"));
    QVERIFY(held != InvalidPortHandle);
    StationProcess station(stationArguments(controller.port()));

    QVERIFY(station.waitForEvent(ResText(1252).arg(controller.port())));
    QTest::qWait(2500); // two tries more, told no more
    QCOMPARE(station.count(lead(1252)), 1);
    QCOMPARE(controller.simulator().pollCount(), 0);
    CloseComPort(held);
    QVERIFY(station.waitForEvent(ResText(1254).arg(controller.port())));
    QTRY_VERIFY_WITH_TIMEOUT(controller.simulator().pollCount() > 0, HangMs);

    QStringList outcomes;
    for (const QString &line : logLines(m_archive))
        outcomes << logOutcome(line);
    QCOMPARE(outcomes, (QStringList { "port busy", "port back" }));
}

void tst_StationFaults::archiveFolderUnwritable_data()
{
    QTest::addColumn<bool>("fileInItsPlace");
    QTest::addColumn<int>("protocols");
    QTest::addColumn<bool>("waitForARetry");
    QTest::newRow("read-only folder, two protocols, retried") << false << 2 << true;
    QTest::newRow("a file in the folder's place") << true << 1 << false;
}

void tst_StationFaults::archiveFolderUnwritable()
{
    QFETCH(bool, fileInItsPlace);
    QFETCH(int, protocols);
    QFETCH(bool, waitForARetry);
    // A network share gone, a stick pulled: the folder cannot be written.
    std::unique_ptr<ReadOnlyGuard> readOnly;
    const QString away = m_archive + QStringLiteral(".away");
    if (fileInItsPlace) {
        QVERIFY(QDir().rename(m_archive, away));
        put(m_archive, "not a folder");
    } else {
        readOnly = std::make_unique<ReadOnlyGuard>(m_archive);
        QVERIFY2(readOnly->failure().isEmpty(), qPrintable(readOnly->failure()));
    }
    const QByteArray protocol = weldLines(3);
    SimulatedController controller({ .protocol = protocol, .repeat = true, .transfers = protocols });
    QVERIFY2(controller.isReady(), qPrintable(controller.failure()));
    StationProcess station(stationArguments(controller.port()));

    QTRY_VERIFY_WITH_TIMEOUT(station.count(lead(1247)) == protocols, HangMs);
    QElapsedTimer unwritable;
    unwritable.start();
    if (waitForARetry)
        QTest::qWait(qMax<qint64>(0, 10500 - unwritable.elapsed()));
    QCOMPARE(station.count(lead(1249)), 1); // told once, not on every retry
    // A folder that is not there is told at the start already.
    QCOMPARE(station.events().value(1).startsWith(lead(1249)), fileInItsPlace);
    QCOMPARE(QDir(spoolFolderFor(controller.port())).entryList({ "*.item" }, QDir::Files).size(), protocols);

    readOnly.reset();
    if (fileInItsPlace) {
        QVERIFY(QFile::remove(m_archive));
        QVERIFY(QDir().rename(away, m_archive));
    }
    QVERIFY(station.waitForEvent(ResText(1250)));
    QTRY_VERIFY_WITH_TIMEOUT(logLines(m_archive).size() == protocols, HangMs);

    const QStringList files = archivedFiles(m_archive);
    QCOMPARE(files.size(), protocols);
    const QStringList log = logLines(m_archive);
    QStringList told { ResText(1250) };
    for (int i = 0; i < protocols; ++i) {
        QCOMPARE(archivedText(QDir(m_archive).filePath(files[i])), received(protocol));
        QCOMPARE(logArchiveFile(log[i]), files[i]); // in the order they came
        QCOMPARE(logOutcome(log[i]), QStringLiteral("completed"));
        told << ResText(1242).arg(files[i]).arg(protocol.size()).arg(4);
    }
    QTRY_COMPARE_WITH_TIMEOUT(station.events().mid(station.events().indexOf(ResText(1250))), told, HangMs);
    QVERIFY(QDir(spoolFolderFor(controller.port())).entryList({ "*.item", "*.rx" }, QDir::Files).isEmpty());
    QCOMPARE(station.count(lead(1249)), 1);
    QCOMPARE(station.count(ResText(1250)), 1);
}

void tst_StationFaults::logThatIsNoRegularFile_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::newRow("a FIFO") << true;
    QTest::newRow("a link to /dev/zero") << false;
}

// downloads.csv made a FIFO or a link to a device: the station neither waits
// on it, holding the log's lock and deaf to its stop, nor logs into it. The
// protocol waits as for an unwritable folder and is logged once the log is a
// file again.
void tst_StationFaults::logThatIsNoRegularFile()
{
    QFETCH(bool, fifo);
    const QString log = m_archive + QStringLiteral("/downloads.csv");
    QVERIFY(fifo ? makeFifo(log) : QFile::link(QStringLiteral("/dev/zero"), log));
    const QByteArray protocol = weldLines(3);
    SimulatedController controller({ .protocol = protocol, .repeat = true, .transfers = 1 });
    QVERIFY2(controller.isReady(), qPrintable(controller.failure()));
    StationProcess station(stationArguments(controller.port()));

    QVERIFY(station.waitForEvent(lead(1249), 60000));
    QVERIFY2(station.events().filter(lead(1249)).value(0).contains(notARegularFileText()),
        qPrintable(station.events().join('\n')));
    QVERIFY(QFile::remove(log));
    QVERIFY(station.waitForEvent(ResText(1250), 60000));
    QTRY_VERIFY_WITH_TIMEOUT(logLines(m_archive).size() == 1, 30000);
    const QStringList files = archivedFiles(m_archive);
    QCOMPARE(files.size(), 1);
    QCOMPARE(logArchiveFile(logLines(m_archive).first()), files.first());
    QVERIFY(station.waitForEvent(ResText(1242).arg(files.first()).arg(protocol.size()).arg(4), 30000));

    station.signal(SIGTERM);
    QVERIFY(station.waitForExit(60000));
    QCOMPARE(station.exitCode(), 0);
}

void tst_StationFaults::stopDuringAProtocol_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM (systemctl stop)") << SIGTERM;
    QTest::newRow("SIGINT (Ctrl+C)") << SIGINT;
}

void tst_StationFaults::stopDuringAProtocol()
{
    QFETCH(int, signalNumber);
    const QByteArray protocol = weldLines(40);
    // 20 s long: a stop that waited for its end would be seen however slow the machine.
    SimulatedController controller({ .protocol = protocol, .bytesPerSecond = 50 });
    QVERIFY2(controller.isReady(), qPrintable(controller.failure()));
    StationProcess station(stationArguments(controller.port()));
    QVERIFY(station.waitForEvent(ResText(1241)));
    QTRY_VERIFY_WITH_TIMEOUT(receivingFile(controller.port()).count("\r\n") >= 4, HangMs);

    station.signal(signalNumber);
    QVERIFY(station.waitForExit());
    QCOMPARE(station.exitStatus(), QProcess::NormalExit);
    QCOMPARE(station.exitCode(), 0);
    QVERIFY2(controller.simulator().transferEndTimes().isEmpty(), "waited for the protocol to end");

    const QStringList files = archivedFiles(m_archive);
    QCOMPARE(files.size(), 1);
    QByteArray text = archivedText(QDir(m_archive).filePath(files[0]));
    QVERIFY(text.endsWith("\r\n"));
    text.chop(2); // the last line as far as it came
    QVERIFY2(received(protocol).startsWith(text), text.constData());
    QVERIFY(text.size() < received(protocol).size() - 100);
    const QStringList log = logLines(m_archive);
    QCOMPARE(log.size(), 1);
    QCOMPARE(logOutcome(log[0]), QStringLiteral("stopped"));
    QCOMPARE(logArchiveFile(log[0]), files[0]);
    const QStringList events = station.events();
    QVERIFY2(events.value(events.size() - 2).startsWith(ResText(1244).arg(files[0]).section(' ', 0, 1)),
        qPrintable(events.join('\n')));
    QVERIFY(events.value(events.size() - 2).endsWith(ResText(1244).section(QStringLiteral("%3"), 1)));
    QCOMPARE(events.last(), ResText(1256));
}

void tst_StationFaults::killDuringAProtocolAndRestart()
{
    const QByteArray protocol = weldLines(40);
    QByteArray onDisk;
    {
        SimulatedController controller({ .protocol = protocol, .bytesPerSecond = 100 });
        QVERIFY2(controller.isReady(), qPrintable(controller.failure()));
        QVERIFY(QFile::link(controller.port(), m_link));
        StationProcess station(stationArguments(m_link));
        QTRY_VERIFY_WITH_TIMEOUT(receivingFile(m_link).count("\r\n") >= 4, HangMs);
        station.signal(SIGKILL);
        QVERIFY(station.waitForExit());
        QCOMPARE(station.exitStatus(), QProcess::CrashExit);
        onDisk = receivingFile(m_link);
    } // the controller goes too: the link leads nowhere
    // Flushed line by line: whole lines, the first of them the opening empty one.
    QVERIFY(onDisk.startsWith("\r\nWeld 01 "));
    QVERIFY(onDisk.endsWith("\r\n"));
    QVERIFY(received(protocol).startsWith(onDisk));
    const int lines = int(onDisk.count("\r\n"));

    StationProcess station(stationArguments(m_link));
    QVERIFY(station.waitForEvent(lead(1253)));
    // The leftover was archived before the port was even tried.
    const QStringList files = archivedFiles(m_archive);
    QCOMPARE(files.size(), 1);
    QCOMPARE(archivedText(QDir(m_archive).filePath(files[0])), onDisk);
    const QStringList events = station.events();
    QCOMPARE(events.size(), 3);
    QCOMPARE(events[1], ResText(1245).arg(files[0]).arg(onDisk.size()).arg(lines));
    QVERIFY2(events[2].startsWith(lead(1253) + m_link), qPrintable(events[2]));
    const QStringList log = logLines(m_archive);
    QCOMPARE(log.size(), 2);
    QCOMPARE(logOutcome(log[0]), QStringLiteral("interrupted"));
    QCOMPARE(logArchiveFile(log[0]), files[0]);
    QCOMPARE(logOutcome(log[1]), QStringLiteral("port not opened"));
    QVERIFY(QDir(spoolFolderFor(m_link)).entryList({ "*.item", "*.rx" }, QDir::Files).isEmpty());

    // And it polls once there is a port.
    SimulatedController quiet({ .quietPolls = Quiet, .protocol = {} });
    QVERIFY(repoint(m_link, quiet.port()));
    QVERIFY(station.waitForEvent(ResText(1254).arg(m_link)));
    QTRY_VERIFY_WITH_TIMEOUT(quiet.simulator().pollCount() > 0, HangMs);
}

void tst_StationFaults::outputGone()
{
    // The journal (or the terminal) that read its lines went away: the
    // station goes on capturing, it only has no one to tell.
    const QString journal = TestEnvironment::root() + QStringLiteral("/journal");
    QVERIFY(::mkfifo(QFile::encodeName(journal).constData(), 0600) == 0);
    const int reader = ::open(QFile::encodeName(journal).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    const QByteArray protocol = weldLines(2);
    SimulatedController controller({ .quietPolls = 12, .protocol = protocol });
    QVERIFY2(controller.isReady(), qPrintable(controller.failure()));
    QProcess station;
    station.setStandardOutputFile(journal);
    // As a shell starts it; QProcess would hand on its own SIGPIPE ignored.
    station.setChildProcessModifier([] { ::signal(SIGPIPE, SIG_DFL); });
    station.start(StationProcess::program(), stationArguments(controller.port()));
    QByteArray told;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            char bytes[512];
            const ssize_t count = ::read(reader, bytes, sizeof bytes);
            told.append(bytes, qMax<ssize_t>(count, 0));
            return told.contains('\n');
        }(),
        HangMs);
    ::close(reader); // before the protocol comes

    QTRY_VERIFY_WITH_TIMEOUT(logLines(m_archive).size() == 1, HangMs);
    QCOMPARE(station.state(), QProcess::Running);
    QCOMPARE(archivedText(QDir(m_archive).filePath(archivedFiles(m_archive).value(0))), received(protocol));
    ::kill(pid_t(station.processId()), SIGTERM);
    QVERIFY(station.waitForFinished(HangMs));
    QCOMPARE(station.exitStatus(), QProcess::NormalExit);
    QCOMPARE(station.exitCode(), 0);
}

void tst_StationFaults::spoolOnAFullDisk_data()
{
    QTest::addColumn<bool>("duringTheProtocol");
    QTest::newRow("full before the protocol") << false;
    QTest::newRow("full during the protocol, the archive folder away") << true;
}

void tst_StationFaults::spoolOnAFullDisk()
{
    QFETCH(bool, duringTheProtocol);
    if (!mountsOfItsOwn())
        QSKIP("no mount namespace of its own here (unshare -rm)");
    const QByteArray protocol = weldLines(40);
    SimulatedController controller({ .protocol = protocol, .bytesPerSecond = duringTheProtocol ? 500 : 0 });
    QVERIFY2(controller.isReady(), qPrintable(controller.failure()));
    const QString away = m_archive + QStringLiteral(".away");
    SerialHandle held = InvalidPortHandle;
    if (duringTheProtocol) {
        QVERIFY(QDir().rename(m_archive, away));
        put(m_archive, "not a folder");
    } else {
        // The port held until the disk is full: no protocol before.
        held = OpenComPort(controller.port(), QStringLiteral("19200,N,8,1"));
        QVERIFY(held != InvalidPortHandle);
    }
    const QString spool = spoolFolderFor(controller.port());
    StationProcess station(stationArguments(controller.port()), true, smallSpoolLauncher(spool));
    QVERIFY2(station.waitForEvent(lead(1240), 60000), qPrintable(station.standardError()));
    const QString root = QStringLiteral("/proc/%1/root").arg(station.pid());

    if (duringTheProtocol) {
        QTRY_VERIFY_WITH_TIMEOUT(receivingFile(controller.port(), root).count("\r\n") >= 4, 60000);
        QVERIFY(fill(root + spool));
        // Neither folder takes it: held in memory, told once.
        QVERIFY(station.waitForEvent(lead(1300), 60000));
        QVERIFY(QFile::remove(root + spool + QStringLiteral("/filler")));
        // Into the spool once it takes it, while the archive is still away.
        QTRY_COMPARE_WITH_TIMEOUT(QDir(root + spool).entryList({ "*.item" }, QDir::Files).size(), 1, 60000);
        QVERIFY(QFile::remove(m_archive));
        QVERIFY(QDir().rename(away, m_archive));
        QVERIFY(station.waitForEvent(ResText(1250), 60000));
    } else {
        QVERIFY(station.waitForEvent(ResText(1252).arg(controller.port()), 60000));
        QVERIFY(fill(root + spool));
        CloseComPort(held);
    }
    QTRY_VERIFY_WITH_TIMEOUT(station.count(lead(1242).section(QLatin1Char(' '), 0, 0)) > 0
            && !archivedFiles(m_archive).isEmpty() && logLines(m_archive).size() == (duringTheProtocol ? 1 : 3),
        60000);

    // Every line that came, in one file, logged as completed.
    const QStringList files = archivedFiles(m_archive);
    QCOMPARE(files.size(), 1);
    QCOMPARE(archivedText(QDir(m_archive).filePath(files[0])), received(protocol));
    const QStringList log = logLines(m_archive);
    QCOMPARE(logOutcome(log.last()), QStringLiteral("completed"));
    QCOMPARE(logArchiveFile(log.last()), files[0]);
    QVERIFY2(log.last().contains(QStringLiteral(",%1,%2,").arg(protocol.size()).arg(41)), qPrintable(log.last()));
    if (!duringTheProtocol)
        QCOMPARE(logOutcome(log[1]), QStringLiteral("port back")); // held too, and in its place
    QCOMPARE(station.count(ResText(1242).arg(files[0]).arg(protocol.size()).arg(41)), 1);
    QTRY_VERIFY_WITH_TIMEOUT(QDir(root + spool).entryList({ "*.item", "*.rx" }, QDir::Files).isEmpty(), 60000);
}

void tst_StationFaults::portNotPermitted()
{
    // A user not yet in the port's group: the station says what to do, and
    // that its service manager must be restarted after joining it.
    SimulatedController controller({ .quietPolls = Quiet, .protocol = {} });
    QVERIFY2(controller.isReady(), qPrintable(controller.failure()));
    QVERIFY(::chmod(QFile::encodeName(controller.port()).constData(), 0) == 0);
    QStringList launcher;
    if (::geteuid() == 0) {
        // root opens any file: without the right to override file modes it is refused as a user is
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("running as root without setpriv to give up the right to open any file");
        launcher = QStringList { setpriv, QStringLiteral("--bounding-set=-dac_override,-dac_read_search") };
    }
    StationProcess station(stationArguments(controller.port()), true, launcher);
    QVERIFY(station.waitForEvent(lead(1362), 60000));
    const QString told = station.events().value(1);
    QVERIFY2(told.startsWith(lead(1362) + controller.port() + QStringLiteral(": ")), qPrintable(told));
    QVERIFY2(told.endsWith(ResText(1362).section(QStringLiteral("%1"), 1)), qPrintable(told));
    QCOMPARE(station.count(lead(1362)), 1); // not once a second
    QCOMPARE(logOutcome(logLines(m_archive).value(0)), QStringLiteral("port not opened"));
}

void tst_StationFaults::echoingLine_data()
{
    QTest::addColumn<QByteArray>("answer"); // sent after the echo of a poll; none: polls go unanswered
    QTest::addColumn<bool>("noDataTold");
    QTest::newRow("a loop-back plug") << QByteArray() << false;
    // 255 and ESC start a transfer, as any byte but 0, 34 and 17 does, and are dropped.
    QTest::newRow("a stray byte after every poll") << QByteArray("\xff\x1b") << true;
}

void tst_StationFaults::echoingLine()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, noDataTold);
    SimulatedController controller(
        { .quietPolls = answer.isEmpty() ? Quiet : 0, .protocol = answer, .repeat = true, .echo = true });
    QVERIFY2(controller.isReady(), qPrintable(controller.failure()));
    StationProcess station(stationArguments(controller.port()));
    if (noDataTold)
        QTRY_VERIFY_WITH_TIMEOUT(controller.simulator().transferCount() >= 3, 60000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(controller.simulator().pollCount() >= 20, 60000);
    station.signal(SIGTERM);
    QVERIFY(station.waitForExit(60000));
    QCOMPARE(station.exitCode(), 0);

    QCOMPARE(archivedFiles(m_archive), QStringList());
    QCOMPARE(logLines(m_archive), QStringList());
    QStringList told { lead(1240) };
    if (noDataTold)
        told << ResText(1360);
    told << ResText(1256);
    QStringList events = station.events();
    if (!events.isEmpty())
        events.first() = events.first().left(lead(1240).size());
    QCOMPARE(events, told);
    QVERIFY(QDir(spoolFolderFor(controller.port())).entryList({ "*.item", "*.rx" }, QDir::Files).isEmpty());
}

ORLO_TEST_GUILESS_MAIN(tst_StationFaults)
#include "tst_stationfaults.moc"
