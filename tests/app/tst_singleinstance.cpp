#include "app/singleinstance.h"
#include "common/testenv.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {
QString programPath()
{
    return qEnvironmentVariable("ORLO_BINARY_DIR") + QStringLiteral("/orlo-stelvo");
}

// Starts the real program; offscreen it waits in its About window.
std::unique_ptr<QProcess> startProgram(const QStringList &arguments = {})
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(programPath(), arguments);
    return process;
}

// Starts the real program with its file-open messages on stderr.
std::unique_ptr<QProcess> startLoggingProgram(const QString &workingDir, const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orlo.fileopen.info=true"));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(workingDir);
    process->start(programPath(), arguments);
    return process;
}

bool lockIsHeld()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !QDir(runtime).entryList({QStringLiteral("orlo-stelvo-*.lock")}, QDir::Files).isEmpty();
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
        QTRY_VERIFY_WITH_TIMEOUT(lockIsHeld(), 10000);

        auto second = startProgram();
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);

        // A first copy that crashed must not block the next start.
        first->kill();
        QVERIFY(first->waitForFinished(5000));
        auto third = startProgram();
        QVERIFY(third->waitForStarted());
        QTest::qWait(1500);
        QCOMPARE(third->state(), QProcess::Running);
        third->kill();
        third->waitForFinished(5000);
    }

    void fileOfALaterStartReachesTheRunningCopy()
    {
        QTemporaryDir firstDir, laterDir;
        auto first = startLoggingProgram(firstDir.path(), {QStringLiteral("own.qvl")});
        QVERIFY(first->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(lockIsHeld(), 10000);
        QByteArray firstLog;
        QTRY_VERIFY_WITH_TIMEOUT((firstLog += first->readAllStandardError()).contains("own.qvl"), 10000);
        QVERIFY2(firstLog.contains(QDir(firstDir.path()).filePath("own.qvl").toUtf8()), firstLog);

        // Qt's own options are not files; the relative name is taken from
        // where the later start ran, not from the running copy's directory.
        auto later = startLoggingProgram(laterDir.path(),
                                         {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                          QStringLiteral("weld 7.qvl"), QStringLiteral("other.qvl")});
        QVERIFY(later->waitForFinished(10000));
        QCOMPARE(later->exitCode(), 0);
        const QByteArray expected = QDir(laterDir.path()).filePath("weld 7.qvl").toUtf8();
        QTRY_VERIFY_WITH_TIMEOUT((firstLog += first->readAllStandardError()).contains(expected), 10000);
        QVERIFY2(!firstLog.contains("other.qvl") && !firstLog.contains("offscreen"), firstLog);
        QCOMPARE(first->state(), QProcess::Running);

        first->kill();
        first->waitForFinished(5000);
    }

    void laterCopyHandsItsArgumentsToTheFirst()
    {
        SingleInstance primary(QStringLiteral("in-process-test"));
        QVERIFY(primary.tryBecomePrimary());
        QSignalSpy received(&primary, &SingleInstance::messageReceived);

        SingleInstance later(QStringLiteral("in-process-test"));
        QVERIFY(!later.tryBecomePrimary());
        QVERIFY(later.sendToPrimary({QStringLiteral("/tmp/a protocol.qvl")}));
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toStringList(), QStringList{QStringLiteral("/tmp/a protocol.qvl")});
    }

    // A lock that no answering copy stands behind never keeps the program
    // from starting, and the hand-over works again from then on.
    void lockWithoutAnAnsweringCopy_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<bool>("takenOver"); // else the copy runs without a lock
        QTest::newRow("garbage in the lock file") << "garbage" << true;
        QTest::newRow("empty lock file") << "empty" << true;
        QTest::newRow("held by a live process that does not answer") << "held" << true;
        QTest::newRow("lock cannot be created or read") << "directory" << false;
    }
    void lockWithoutAnAnsweringCopy()
    {
        QFETCH(QString, lock);
        QFETCH(bool, takenOver);
        const QString key = QStringLiteral("stale-") + QString::number(qHash(QByteArray(QTest::currentDataTag())));
        const QString path = SingleInstance::lockFilePath(key);
        QLockFile holder(path);
        if (lock == QLatin1String("garbage") || lock == QLatin1String("empty")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(lock == QLatin1String("garbage") ? "\x01\xfe no pid here\n\n" : "");
        } else if (lock == QLatin1String("held")) {
            QVERIFY(holder.tryLock(0)); // this process is alive and listens nowhere
        } else {
            QVERIFY(QDir().mkpath(path));
        }

        SingleInstance first(key);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(first.tryBecomePrimary());
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(first.holdsLock(), takenOver);

        SingleInstance later(key);
        if (takenOver) {
            QSignalSpy received(&first, &SingleInstance::messageReceived);
            QVERIFY(!later.tryBecomePrimary());
            QVERIFY(later.sendToPrimary({QStringLiteral("weld.qvl")}));
            QTRY_COMPARE(received.count(), 1);
        }
        if (lock == QLatin1String("directory"))
            QDir(path).removeRecursively();
    }

    void programStartsWhenTheLockCannotBeHad()
    {
        const QString path = SingleInstance::lockFilePath(SingleInstance::defaultKey());
        QFile::remove(path); // left by a copy killed above
        QVERIFY(QDir().mkpath(path)); // no lock file can be made there
        QProcess program;
        program.start(programPath());
        QVERIFY(program.waitForStarted());
        QTest::qWait(1500);
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        program.waitForFinished(5000);
        QDir(path).removeRecursively();
        const QList<QByteArray> lines = program.readAllStandardError().trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith("The lock that keeps to one running copy cannot be used"), lines.first());
    }
};

ORLO_TEST_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
