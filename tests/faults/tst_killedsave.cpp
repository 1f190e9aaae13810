// The program killed in the middle of a Save: a helper saves large protocols
// over one protocol file, by the Save command's code, and is killed at several
// moments. The file must then hold one whole protocol, the one before or the
// one being saved, never a part; nothing left behind may pass for a protocol.
// The same for archiving: every archived file is whole and read-only, and
// what a killed writer left is gone once the next one archives.
#include "archive/protocolarchive.h"
#include "common/testenv.h"
#include "documents/protocolformat.h"
#include "faults/largeprotocol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
const QByteArray OldProtocol = ProtocolFormat::encode("Naht 1: 350 \xb0"
                                                      "C\r\n")
                                   .bytes;
const QString Target = QStringLiteral("protokoll.qvl");

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The helper process and what it has said so far.
class SaveHelper
{
public:
    SaveHelper(const QString &target, const QString &workDir)
    {
        m_process.start(QStringLiteral(ORLO_SAVE_HELPER), { target, workDir });
    }
    explicit SaveHelper(const QString &archiveFolder)
    {
        m_process.start(QStringLiteral(ORLO_ARCHIVE_HELPER), { archiveFolder });
    }
    ~SaveHelper() { kill(); }

    // Waits until the helper has said `line`, for at most two minutes.
    bool waitForLine(const QByteArray &line)
    {
        QElapsedTimer clock;
        clock.start();
        while (
            !m_output.contains(line + '\n') && m_process.state() != QProcess::NotRunning && clock.elapsed() < 120'000) {
            m_process.waitForReadyRead(20);
            m_output += m_process.readAllStandardOutput();
        }
        return m_output.contains(line + '\n');
    }
    bool kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return false;
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished();
        m_output += m_process.readAllStandardOutput();
        return m_process.exitStatus() == QProcess::CrashExit;
    }
    QByteArray output() const { return m_output; }
    QByteArray errors() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
    QByteArray m_output;
};

// The last save the helper began, and whether it said it had finished it.
struct HelperLog
{
    int lastStarted = -1;
    bool lastFinished = false;

    explicit HelperLog(const QByteArray &output, const QString &started = QStringLiteral("saving"),
        const QString &finished = QStringLiteral("saved"))
    {
        const QRegularExpression line(
            QStringLiteral("^(%1|%2) (\\d+)$").arg(started, finished), QRegularExpression::MultilineOption);
        auto matches = line.globalMatch(QString::fromLatin1(output));
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            lastStarted = match.captured(2).toInt();
            lastFinished = match.captured(1) == finished;
        }
    }
};
} // namespace

class tst_KilledSave : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void killedMidSave_data();
    void killedMidSave();
    void killedMidArchiving_data();
    void killedMidArchiving();

private:
    // The protocol file after save `save` of the helper; -1: before the first.
    QByteArray fileAfter(int save) const { return save < 0 ? OldProtocol : m_saved[save % 2]; }
    QString describe(const QByteArray &content) const;

    QByteArray m_saved[2];
    int m_saveKills = 0;
    int m_killedWhileSaving = 0;
    int m_archivingKills = 0;
    int m_killedWhileArchiving = 0;
};

void tst_KilledSave::initTestCase()
{
    QVERIFY2(QFileInfo::exists(QStringLiteral(ORLO_SAVE_HELPER)), ORLO_SAVE_HELPER);
    for (int variant : { 0, 1 }) {
        const ProtocolEncoding encoded = ProtocolFormat::encode(largeProtocol(variant));
        QVERIFY(!encoded.unstorable);
        m_saved[variant] = encoded.bytes;
    }
}

void tst_KilledSave::cleanupTestCase()
{
    // The point of it all: some kill must have come while the file was being saved.
    QVERIFY2(m_saveKills == 0 || m_killedWhileSaving > 0, "every kill came between two saves");
    QVERIFY2(m_archivingKills == 0 || m_killedWhileArchiving > 0, "every kill came between two archive copies");
}

QString tst_KilledSave::describe(const QByteArray &content) const
{
    return QStringLiteral("%1 bytes, starting %2")
        .arg(content.size())
        .arg(QString::fromLatin1(content.left(40).toHex()));
}

void tst_KilledSave::killedMidSave_data()
{
    QTest::addColumn<int>("save"); // the save to kill
    // When, as a part of the time the first save took; machines differ.
    QTest::addColumn<double>("moment");
    QTest::newRow("first save, at once") << 0 << 0.0;
    QTest::newRow("second save, at once") << 1 << 0.0;
    for (double moment : { 0.25, 0.5, 0.7, 0.8, 0.9, 0.95 })
        QTest::addRow("second save, %d %% in", int(moment * 100)) << 1 << moment;
}

void tst_KilledSave::killedMidSave()
{
    QFETCH(int, save);
    QFETCH(double, moment);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(Target);
    const QString workDir = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(workDir));
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(OldProtocol), OldProtocol.size());
    }

    SaveHelper helper(target, workDir);
    QVERIFY2(helper.waitForLine("saving 0"), helper.errors().constData());
    QElapsedTimer clock;
    clock.start();
    qint64 saveTime = 0;
    if (save > 0) {
        QVERIFY2(helper.waitForLine("saved 0"), helper.errors().constData());
        saveTime = clock.elapsed();
        QVERIFY2(helper.waitForLine("saving " + QByteArray::number(save)), helper.errors().constData());
    }
    QTest::qSleep(int(saveTime * moment));
    QVERIFY(helper.kill());
    ++m_saveKills;

    const HelperLog log(helper.output());
    QVERIFY(log.lastStarted >= save);
    const QByteArray content = contentOf(target);
    QList<QByteArray> whole { fileAfter(log.lastStarted) };
    if (!log.lastFinished) {
        whole << fileAfter(log.lastStarted - 1);
        ++m_killedWhileSaving;
    }
    QVERIFY2(whole.contains(content),
        qPrintable(QStringLiteral("killed in save %1: %2").arg(log.lastStarted).arg(describe(content))));

    // Whatever else is left in the directory, the Open dialog does not offer it.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.removeOne(Target);
    if (!left.isEmpty())
        qInfo() << "left beside the protocol file:" << left;
    for (const QString &name : left)
        QVERIFY2(!QDir::match(QStringLiteral("*.qvl"), name), qPrintable(name));
}

void tst_KilledSave::killedMidArchiving_data()
{
    QTest::addColumn<double>("moment"); // as a part of the time the first copy took
    for (double moment : { 0.0, 0.1, 0.3, 0.5, 0.7, 0.9 })
        QTest::addRow("second copy, %d %% in", int(moment * 100)) << moment;
}

void tst_KilledSave::killedMidArchiving()
{
    QFETCH(double, moment);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SaveHelper helper(dir.path());
    QVERIFY2(helper.waitForLine("archiving 0"), helper.errors().constData());
    QElapsedTimer clock;
    clock.start();
    QVERIFY2(helper.waitForLine("archived 0"), helper.errors().constData());
    const qint64 copyTime = clock.elapsed();
    QVERIFY2(helper.waitForLine("archiving 1"), helper.errors().constData());
    QTest::qSleep(int(copyTime * moment));
    QVERIFY(helper.kill());
    ++m_archivingKills;
    const HelperLog log(helper.output(), QStringLiteral("archiving"), QStringLiteral("archived"));
    if (!log.lastFinished)
        ++m_killedWhileArchiving;

    // Under an archive name only whole copies, each read-only: no empty
    // placeholder, no file that can still be written.
    const QStringList archived = QDir(dir.path()).entryList({ QStringLiteral("*.qvl") }, QDir::Files, QDir::Name);
    QVERIFY(archived.size() >= log.lastStarted);
    for (const QString &name : archived) {
        const QString path = dir.filePath(name);
        const QByteArray content = contentOf(path);
        QVERIFY2(content == m_saved[0] || content == m_saved[1], qPrintable(name + QLatin1Char(' ') + describe(content)));
        QCOMPARE(QFile::permissions(path) & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther),
            QFileDevice::Permissions());
    }

    // The next writer finds what the killed one left, and removes it.
    QVERIFY(archiveProtocol(dir.path(), "\r\nWeld 1\r\n", QDateTime::currentDateTime(), QStringLiteral("COM1")).ok());
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : left)
        QVERIFY2(QDir::match(QStringLiteral("*.qvl"), name), qPrintable(name));
    QCOMPARE(left.size(), archived.size() + 1);
}

ORLO_TEST_GUILESS_MAIN(tst_KilledSave)
#include "tst_killedsave.moc"
