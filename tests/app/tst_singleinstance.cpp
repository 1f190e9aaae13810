/*
 * Exercises the single-instance guard in two ways: in process, through SingleInstance objects that
 * share a key, and across processes. The cross-process tests launch the real program from
 * ORLO_BINARY_DIR and the ORLO_INSTANCE_COPY helper, which acts as a copy, a listener or a lock
 * holder. Helpers are started and awaited on a line such as ready on their standard output.
 * simultaneousStart then releases several copies at once with go and checks that exactly one
 * reports primary and receives every other copy's file. Lock files and sockets are placed before
 * each start to cover garbage, empty, dead, held, foreign and unusable locks.
 */
#include "app/singleinstance.h"
#include "common/hangwait.h"
#include "common/specialfiles.h"
#include "common/testenv.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {
QString programPath()
{
    // If ORLO_BINARY_DIR is unset, this yields the absolute path /orlo-stelvo.
    return qEnvironmentVariable("ORLO_BINARY_DIR") + QStringLiteral("/orlo-stelvo");
}

// Starts the real program; offscreen it waits in its About window.
std::unique_ptr<QProcess> startProgram(const QStringList &arguments = {})
{
    auto process = std::make_unique<QProcess>();
    // The child's output goes straight to the test's own output, so none of it can be read back
    // through this QProcess.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // The start is asynchronous; callers wait with waitForStarted or poll for the program's
    // socket.
    process->start(programPath(), arguments);
    return process;
}

// Starts the real program with its file-open messages on stderr.
std::unique_ptr<QProcess> startLoggingProgram(const QString &workingDir, const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    // Starts from the test's own environment, so the logging rule is the only thing added.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Turns on the info messages of the orlo.fileopen category, which the tests read from the
    // child's stderr to see which paths were opened.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orlo.fileopen.info=true"));
    process->setProcessEnvironment(environment);
    // Relative file names on the command line are resolved against this directory, which is what
    // fileOfALaterStartReachesTheRunningCopy checks.
    process->setWorkingDirectory(workingDir);
    process->start(programPath(), arguments);
    return process;
}

bool aCopyAnswers()
{
    QLocalSocket socket;
    socket.connectToServer(SingleInstance::serverName(SingleInstance::defaultKey()));
    // True once something listening on the default key's server name accepts within 100 ms; used
    // under QTRY to wait until a running program has set up its socket.
    return socket.waitForConnected(100);
}

// Starts the stand-in (instancecopy.cpp) in one of its modes and waits until it says `ready`.
bool startHelper(QProcess &process, const QStringList &arguments, const QByteArray &ready)
{
    process.start(QStringLiteral(ORLO_INSTANCE_COPY), arguments);
    QByteArray output;
    // Output accumulates across polls because a line may arrive in pieces. Requiring the trailing
    // newline keeps a half-written line from counting. Gives false after HangMs and leaves the
    // process running.
    return QTest::qWaitFor([&] { return (output += process.readAllStandardOutput()).contains(ready + '\n'); }, HangMs);
}

// Puts the lock a start finds in place: none, garbage or an empty file.
void prepareLock(const QString &path, const QString &lock)
{
    // Removing first means each call starts from a known state; "none" leaves no file at all.
    QFile::remove(path);
    if (lock == QLatin1String("none"))
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(lock == QLatin1String("garbage") ? "\x01\xfe no pid here\n\n" : "");
}

// One start of the stand-in for the program (instancecopy.cpp) and what it said.
struct Copy
{
    // QProcess is a QObject and can be neither copied nor moved, so Copy objects are kept behind
    // unique_ptr in the vector.
    QProcess process;
    QByteArray output;

    void read() { output += process.readAllStandardOutput(); }
    bool said(const QByteArray &line) const
    {
        // Matches a whole line only: output "ready\nhanded\n" says "handed" but not "hand".
        return output.startsWith(line + '\n') || output.contains('\n' + line + '\n');
    }
    // Unlike said, this matches "primary" anywhere in the output.
    bool runs() const { return output.contains("primary"); }
};

// Starts copies together, each with a file of its own. Right is: exactly one
// runs and every other file reaches it. Returns what went wrong, or nothing.
QString simultaneousStart(const QString &key, int copies)
{
    std::vector<std::unique_ptr<Copy>> started;
    for (int i = 0; i < copies; ++i) {
        started.push_back(std::make_unique<Copy>());
        // Copy i is started with the arguments copy, KEY, file-i, so four copies carry file-0 to
        // file-3.
        started.back()->process.start(
            QStringLiteral(ORLO_INSTANCE_COPY), { QStringLiteral("copy"), key, QStringLiteral("file-%1").arg(i) });
    }
    const auto readAll = [&] {
        for (auto &copy : started)
            copy->read();
    };
    // Closes each copy's input first and kills only a copy that has not finished within HangMs.
    const auto stopAll = [&] {
        for (auto &copy : started) {
            copy->process.closeWriteChannel();
            if (!copy->process.waitForFinished(HangMs))
                copy->process.kill();
            copy->process.waitForFinished(HangMs);
        }
    };
    // No go is written until every copy has said ready, so the copies contend for the lock as
    // close together as possible.
    const bool allReady = QTest::qWaitFor(
        [&] {
            readAll();
            return std::all_of(started.begin(), started.end(), [](auto &copy) { return copy->said("ready"); });
        },
        HangMs);
    if (!allReady) {
        stopAll();
        return QStringLiteral("a copy did not start");
    }
    for (auto &copy : started) // as close together as this process can make it
        copy->process.write("go\n");
    // A copy counts as decided once it has said primary or has exited.
    const bool allDecided = QTest::qWaitFor(
        [&] {
            readAll();
            return std::all_of(started.begin(), started.end(),
                [](auto &copy) { return copy->runs() || copy->process.state() == QProcess::NotRunning; });
        },
        HangMs);

    std::vector<Copy *> running;
    for (auto &copy : started)
        if (copy->runs())
            running.push_back(copy.get());
    QString problem;
    if (!allDecided) {
        problem = QStringLiteral("a copy neither ran nor ended");
    } else if (running.size() != 1) {
        problem = QStringLiteral("%1 copies run").arg(running.size());
    } else {
        Copy &primary = *running.front();
        const bool allReceived = QTest::qWaitFor(
            [&] {
                primary.read();
                // Waits for copies - 1 received lines, e.g. 3 when 4 copies start.
                return primary.output.count("received ") == copies - 1;
            },
            HangMs);
        if (!allReceived)
            problem = QStringLiteral("files missing: ");
        for (int i = 0; i < copies; ++i) {
            Copy &copy = *started[size_t(i)];
            const QByteArray file = "file-" + QByteArray::number(i);
            // A non-primary copy passes only if it said handed and the primary said received with
            // that copy's file name.
            if (&copy != &primary && (!copy.said("handed") || !primary.said("received " + file)))
                problem += QStringLiteral("%1 was not handed over; ").arg(QString::fromLatin1(file));
        }
    }
    stopAll();
    // On any problem, each copy's stdout and stderr are appended with whitespace collapsed, one "
    // [stdout|stderr]" per copy, in start order.
    if (!problem.isEmpty())
        for (auto &copy : started)
            problem += QStringLiteral(" [%1|%2]")
                           .arg(QString::fromLatin1(copy->output.simplified()),
                               QString::fromLatin1(copy->process.readAllStandardError().simplified()));
    return problem;
}
} // namespace

class tst_SingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondCopyEndsAtOnceWhileFirstRuns()
    {
        auto first = startProgram();
        QVERIFY(first->waitForStarted());
        // Waiting until the socket answers ensures the second start meets a running first copy
        // rather than racing it.
        QTRY_VERIFY_WITH_TIMEOUT(aCopyAnswers(), HangMs);

        auto second = startProgram();
        QVERIFY(second->waitForFinished(HangMs));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);

        // A first copy that crashed must not block the next start.
        first->kill();
        QVERIFY(first->waitForFinished(HangMs));
        auto third = startProgram();
        QVERIFY(third->waitForStarted());
        // The program gives no sign that it has decided, so a fixed wait shows whether it stayed
        // up.
        QTest::qWait(1500);
        QCOMPARE(third->state(), QProcess::Running);
        third->kill();
        third->waitForFinished(HangMs);
    }

    void fileOfALaterStartReachesTheRunningCopy()
    {
        QTemporaryDir firstDir, laterDir;
        auto first = startLoggingProgram(firstDir.path(), { QStringLiteral("own.qvl") });
        QVERIFY(first->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(aCopyAnswers(), HangMs);
        QByteArray firstLog;
        QTRY_VERIFY_WITH_TIMEOUT((firstLog += first->readAllStandardError()).contains("own.qvl"), HangMs);
        // The relative own.qvl must arrive as an absolute path under firstDir.
        QVERIFY2(firstLog.contains(QDir(firstDir.path()).filePath("own.qvl").toUtf8()), firstLog);

        // Qt's own options are not files; the relative name is taken from
        // where the later start ran, not from the running copy's directory.
        auto later = startLoggingProgram(laterDir.path(),
            { QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("weld 7.qvl"),
                QStringLiteral("other.qvl") });
        QVERIFY(later->waitForFinished(HangMs));
        QCOMPARE(later->exitCode(), 0);
        // The space in the name must survive the hand-over unsplit.
        const QByteArray expected = QDir(laterDir.path()).filePath("weld 7.qvl").toUtf8();
        QTRY_VERIFY_WITH_TIMEOUT((firstLog += first->readAllStandardError()).contains(expected), HangMs);
        // Only the first file argument is expected to reach the running copy: neither other.qvl
        // nor the option value offscreen may appear in its log.
        QVERIFY2(!firstLog.contains("other.qvl") && !firstLog.contains("offscreen"), firstLog);
        QCOMPARE(first->state(), QProcess::Running);

        first->kill();
        first->waitForFinished(HangMs);
    }

    void laterCopyHandsItsArgumentsToTheFirst()
    {
        SingleInstance primary(QStringLiteral("in-process-test"));
        QVERIFY(primary.tryBecomePrimary());
        // The spy is attached before the later copy sends, so the message cannot be missed.
        QSignalSpy received(&primary, &SingleInstance::messageReceived);

        SingleInstance later(QStringLiteral("in-process-test"));
        QVERIFY(!later.tryBecomePrimary());
        QVERIFY(later.sendToPrimary({ QStringLiteral("/tmp/a protocol.qvl") }));
        // The QTRY loop runs the event loop, which lets the primary's server accept and read the
        // message in this same process.
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, HangMs);
        QCOMPARE(received.first().first().toStringList(), QStringList { QStringLiteral("/tmp/a protocol.qvl") });
    }

    // A lock or a socket that no answering copy stands behind never keeps the
    // program from starting, and the hand-over works again from then on.
    void lockWithoutAnAnsweringCopy_data()
    {
        QTest::addColumn<QString>("lock");
        // True for garbage, empty and dead socket; false for held and directory.
        QTest::addColumn<bool>("underLock"); // else the copy runs without the lock
        QTest::newRow("garbage in the lock file") << "garbage" << true;
        QTest::newRow("empty lock file") << "empty" << true;
        QTest::newRow("socket left by a killed copy") << "dead socket" << true;
        QTest::newRow("held by a live process that does not answer") << "held" << false;
        QTest::newRow("lock cannot be created or read") << "directory" << false;
    }
    void lockWithoutAnAnsweringCopy()
    {
        QFETCH(QString, lock);
        QFETCH(bool, underLock);
        // A key from the hash of the row's tag gives each row its own lock path, apart from the
        // default key the real program uses.
        const QString key = QStringLiteral("stale-") + QString::number(qHash(QByteArray(QTest::currentDataTag())));
        const QString path = SingleInstance::lockFilePath(key);
        QProcess other;
        if (lock == QLatin1String("garbage") || lock == QLatin1String("empty")) {
            prepareLock(path, lock);
        } else if (lock == QLatin1String("dead socket")) {
            QVERIFY(startHelper(other, { QStringLiteral("listen"), SingleInstance::serverName(key) }, "listening"));
            other.kill();
            QVERIFY(other.waitForFinished(HangMs));
            // Killing the listener must leave its socket file behind, or this row would not test a
            // dead socket.
            QVERIFY(QFileInfo::exists(SingleInstance::serverName(key)));
        } else if (lock == QLatin1String("held")) {
            // Another process, alive, that holds the lock and listens nowhere.
            QVERIFY(startHelper(other, { QStringLiteral("hold"), path }, "held"));
        } else {
            // A directory at the lock path means no lock file can be made or read there.
            QVERIFY(QDir().mkpath(path));
        }

        SingleInstance first(key);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(first.tryBecomePrimary());
        // Shows that the start is not held up by what it found.
        QVERIFY(timer.elapsed() < HangMs); // not held up by what it found
        QCOMPARE(first.startedUnderLock(), underLock);

        // Even a copy that runs without the lock is the one a later start finds.
        SingleInstance later(key);
        // Attached only after the first copy became primary, so the spy sees just the later copy's
        // message.
        QSignalSpy received(&first, &SingleInstance::messageReceived);
        QVERIFY(!later.tryBecomePrimary());
        QVERIFY(later.sendToPrimary({ QStringLiteral("weld.qvl") }));
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, HangMs);
        QCOMPARE(received.first().first().toStringList(), QStringList { QStringLiteral("weld.qvl") });

        other.closeWriteChannel();
        // For the garbage and empty rows no helper was started, so the state is already
        // NotRunning.
        QVERIFY(other.state() == QProcess::NotRunning || other.waitForFinished(HangMs));
        if (lock == QLatin1String("directory"))
            QDir(path).removeRecursively();
    }

    // Opening several files at once from a file manager starts one process per
    // file at the same moment: whatever the interleaving, one copy runs and
    // gets every file.
    void simultaneousStartsLeaveOneCopy_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::newRow("no lock") << "none";
        QTest::newRow("garbage lock") << "garbage";
        QTest::newRow("empty lock") << "empty";
    }
    void simultaneousStartsLeaveOneCopy()
    {
        QFETCH(QString, lock);
        constexpr int Copies = 4;
        constexpr int Rounds = 25;
        // The key depends on the row only, so every round of a row reuses one lock path, and
        // prepareLock resets it before each round.
        const QString key = QStringLiteral("together-") + lock;
        int failed = 0;
        QString first;
        for (int round = 0; round < Rounds; ++round) {
            prepareLock(SingleInstance::lockFilePath(key), lock);
            const QString problem = simultaneousStart(key, Copies);
            // failed++ == 0 keeps the text of the first failing round only, while every failure is
            // counted.
            if (!problem.isEmpty() && failed++ == 0)
                first = QStringLiteral("round %1: %2").arg(round).arg(problem);
        }
        QVERIFY2(failed == 0,
            qPrintable(QStringLiteral("%1 of %2 rounds of %3 copies went wrong; first %4")
                           .arg(failed)
                           .arg(Rounds)
                           .arg(Copies)
                           .arg(first)));
    }

    // The same with the real program, fewer times over.
    void simultaneousProgramStartsLeaveOneRunning_data() { simultaneousStartsLeaveOneCopy_data(); }
    void simultaneousProgramStartsLeaveOneRunning()
    {
        QFETCH(QString, lock);
        // This uses the default key, the lock path the real program itself uses.
        prepareLock(SingleInstance::lockFilePath(SingleInstance::defaultKey()), lock);
        QTemporaryDir dir;
        std::vector<std::unique_ptr<QProcess>> programs;
        for (int i = 0; i < 4; ++i)
            programs.push_back(startLoggingProgram(dir.path(), { QStringLiteral("weld-%1.qvl").arg(i) }));
        const auto running = [&] {
            return std::count_if(programs.begin(), programs.end(),
                [](auto &program) { return program->state() != QProcess::NotRunning; });
        };
        // Waits until at most one program is still running.
        QTRY_VERIFY_WITH_TIMEOUT(running() <= 1, HangMs);
        QTest::qWait(500); // time for a second copy to show itself
        // Exactly one must remain.
        QCOMPARE(running(), 1);
        for (auto &program : programs) {
            if (program->state() != QProcess::NotRunning) {
                QByteArray log;
                // The running program must log all four absolute paths, its own file included.
                for (int i = 0; i < 4; ++i) {
                    const QByteArray file = QDir(dir.path()).filePath(QStringLiteral("weld-%1.qvl").arg(i)).toUtf8();
                    QTRY_VERIFY2_WITH_TIMEOUT((log += program->readAllStandardError()).contains(file), log, HangMs);
                }
                program->kill();
                program->waitForFinished(HangMs);
            } else {
                // Every program that ended must have done so normally with exit code 0.
                QCOMPARE(program->exitStatus(), QProcess::NormalExit);
                QCOMPARE(program->exitCode(), 0);
            }
        }
    }

    // No other process, nor another user, can pose as the running copy and
    // take the files of later starts: a socket under the old name in the
    // shared temporary folder is not looked at (there another user could make
    // it first, and the program could not remove it), and one in the user's
    // own folder that belongs to somebody else is not trusted.
    void plantedSocketGetsNoFile_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("old name in the temporary folder, while a copy runs") << "old name";
        QTest::newRow("another user's socket in the runtime folder, before the first start") << "other user";
    }
    void plantedSocketGetsNoFile()
    {
        QFETCH(QString, planted);
        const QString key = SingleInstance::defaultKey();
        QProcess impostor;
        const auto plant = [&](const QString &name) {
            return startHelper(impostor, { QStringLiteral("listen"), name }, "listening");
        };
        const bool otherUser = planted == QLatin1String("other user");
        if (otherUser) {
            // Only root can change a socket's owner, so the row is skipped for other users.
            if (::geteuid() != 0)
                QSKIP("only root can hand a socket to another user");
            const QString name = SingleInstance::serverName(key);
            QVERIFY(plant(name));
            // Gives the planted socket to a different owner before the program starts.
            QCOMPARE(::chown(QFile::encodeName(name).constData(), 65534, 65534), 0);
        }

        QTemporaryDir dir;
        auto program = startLoggingProgram(dir.path(), { QStringLiteral("weld.qvl") });
        QByteArray log;
        // Stops early if the program ends, so the check on the next line can report that instead
        // of a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(
            (log += program->readAllStandardError()).contains("weld.qvl") || program->state() == QProcess::NotRunning,
            10000);
        QCOMPARE(program->state(), QProcess::Running);
        if (!otherUser)
            QVERIFY(plant(QStringLiteral("orlo-stelvo-") + key));

        // The running copy is the one that later starts find.
        QProcess later;
        QVERIFY(startHelper(later, { QStringLiteral("copy"), key, QStringLiteral("later.qvl") }, "ready"));
        later.write("go\n");
        QVERIFY(later.waitForFinished(HangMs));
        // The later copy must have handed its file over and printed nothing else.
        QCOMPARE(later.readAllStandardOutput(), QByteArray("handed\n"));
        QTRY_VERIFY_WITH_TIMEOUT((log += program->readAllStandardError()).contains("later.qvl"), HangMs);

        impostor.closeWriteChannel();
        QVERIFY(impostor.waitForFinished(HangMs));
        // The listening line was already read by startHelper, so an impostor that got nothing has
        // printed nothing since.
        QCOMPARE(impostor.readAllStandardOutput(), QByteArray());
        program->kill();
        program->waitForFinished(HangMs);
    }

    // The lock and the socket live in a folder only this user can reach: the
    // runtime folder, else a folder of the user's own made with mode 0700.
    // Where neither is to be had, the copy runs without them.
    void slotFolderIsTheUsersOwn_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<bool>("ownFolderOpen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("private runtime folder") << "private" << false << "runtime";
        QTest::newRow("no runtime folder") << "unset" << false << "own";
        QTest::newRow("runtime folder open to others") << "open" << false << "own";
        QTest::newRow("own folder found open to others") << "unset" << true << "none";
    }
    void slotFolderIsTheUsersOwn()
    {
        QFETCH(QString, runtime);
        QFETCH(bool, ownFolderOpen);
        QFETCH(QString, expected);
        // TMPDIR points into this scratch folder, so QDir::tempPath, and with it the user's own
        // folder, lies inside it.
        QTemporaryDir scratch(TestEnvironment::root() + QStringLiteral("/scratch-XXXXXX"));
        const QByteArray givenRuntime = qgetenv("XDG_RUNTIME_DIR");
        // Puts back XDG_RUNTIME_DIR and drops TMPDIR on every way out of the test, failures
        // included.
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", givenRuntime);
            qunsetenv("TMPDIR");
        });
        qputenv("TMPDIR", QFile::encodeName(scratch.path()));
        if (runtime == QLatin1String("unset")) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else if (runtime == QLatin1String("open")) {
            const QString open = scratch.path() + QStringLiteral("/runtime");
            QVERIFY(QDir().mkpath(open));
            QVERIFY(QFile::setPermissions(open, QFile::Permissions(0x7755)));
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
        }
        // The user's own folder is the temporary path plus orlo-stelvo- and the effective uid,
        // e.g. <scratch>/orlo-stelvo-1000 for uid 1000.
        const QString own = QDir::tempPath() + QStringLiteral("/orlo-stelvo-") + QString::number(::geteuid());
        if (ownFolderOpen) {
            QVERIFY(QDir().mkpath(own));
            QVERIFY(QFile::setPermissions(own, QFile::Permissions(0x7777)));
        }
        // An empty folder means the copy is expected to run with neither lock nor socket.
        const QString folder = expected == QLatin1String("runtime") ? QFile::decodeName(givenRuntime)
            : expected == QLatin1String("own")                      ? own
                                                                    : QString();

        const QString key = QStringLiteral("folder-") + QString::number(qHash(QByteArray(QTest::currentDataTag())));
        SingleInstance first(key);
        QVERIFY(first.tryBecomePrimary());
        QCOMPARE(first.startedUnderLock(), !folder.isEmpty());
        if (folder.isEmpty()) {
            // With no folder, no server name exists and nothing may be left in the open own
            // folder.
            QVERIFY(SingleInstance::serverName(key).isEmpty());
            QVERIFY(QDir(own).isEmpty());
            return;
        }
        const QString name = SingleInstance::serverName(key);
        QCOMPARE(QFileInfo(name).path(), folder);
        // The name must be a socket inside the expected folder.
        QCOMPARE(fileTypeOf(name), mode_t(S_IFSOCK));
        struct stat status = {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &status), 0);
        // Only the permission bits are compared: the folder must be 0700 and owned by the
        // effective user.
        QCOMPARE(status.st_mode & 0777, mode_t(0700));
        QCOMPARE(status.st_uid, ::geteuid());

        SingleInstance later(key);
        QSignalSpy received(&first, &SingleInstance::messageReceived);
        QVERIFY(!later.tryBecomePrimary());
        QVERIFY(later.sendToPrimary({ QStringLiteral("weld.qvl") }));
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, HangMs);
    }

    void programStartsWhenTheLockCannotBeHad()
    {
        const QString path = SingleInstance::lockFilePath(SingleInstance::defaultKey());
        // The file may remain from a copy killed earlier in this run, and mkpath would fail on an
        // existing file.
        QFile::remove(path); // left by a copy killed above
        QVERIFY(QDir().mkpath(path)); // no lock file can be made there
        QProcess program;
        program.start(programPath());
        QVERIFY(program.waitForStarted());
        QTest::qWait(1500);
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        program.waitForFinished(HangMs);
        QDir(path).removeRecursively();
        // Stderr must hold exactly one line, the message about the unusable lock.
        const QList<QByteArray> lines = program.readAllStandardError().trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith("The lock that keeps to one running copy cannot be used"), lines.first());
    }
};

ORLO_TEST_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
