// The station's spool and its hand-over into the archive folder, file by
// file: what a protocol leaves on the disk while it comes in, what a run that
// died leaves behind, and each moment at which the station may die while it
// moves a protocol into the archive.
#include "archive/archivechain.h"
#include "archive/archivename.h"
#include "archive/downloadlog.h"
#include "archive/protocolarchive.h"
#include "common/sampleprotocols.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/protocolformat.h"
#include "documents/workingfile.h"
#include "faults/filesizelimit.h"
#include "station/archivehandover.h"
#include "station/durablelinefile.h"
#include "station/spool.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QByteArray Text = "\r\nWeld 1  12,5 kA\r\n\f\r\nWeld 2\r\n";
const QString Port = QStringLiteral("/dev/ttyUSB0");
const QString Parameters = QStringLiteral("19200,N,8,1");

DownloadLogEntry entryEndingAt(const QDateTime &end, LoggedOutcome outcome = LoggedOutcome::Completed)
{
    DownloadLogEntry entry;
    entry.end = end;
    entry.port = Port;
    entry.parameters = Parameters;
    entry.outcome = outcome;
    entry.bytesReceived = 31;
    return entry;
}

// Lines as the download writes them, through the file the station gives it;
// the file, to seal them from.
std::unique_ptr<DurableLineFile> receive(const QString &path, const QList<QByteArray> &lines)
{
    auto file = std::make_unique<DurableLineFile>(path, Spool::receivingHeader(Port, Parameters));
    LineWriter writer(*file);
    for (const QByteArray &line : lines)
        writer.writeLine(line);
    return file;
}
} // namespace

class tst_Spool : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void linesReachTheDiskOneByOne();
    void linesHeldInMemoryWhileTheDiskRefuses();
    void pollingWithoutAProtocolLeavesNoFile();
    void sealedProtocolWaitsAsAnItem();
    void itemsKeepTheirOrderAcrossRuns();
    void leftoverBecomesInterrupted();
    void leftoverAlreadySealedCountsOnce();
    void oneStationPerFolder();
    void folderForEveryPort_data();
    void folderForEveryPort();

    void handOverArchivesAndLogs();
    void diesBetweenTwoSteps_data();
    void diesBetweenTwoSteps();
    void logRefusedAfterTheFile();
    void sameTextTwiceInOneSecond_data();
    void sameTextTwiceInOneSecond();
    void unstorableTextIsKeptAndLogged();

private:
    QString archive() const { return m_dir->filePath(QStringLiteral("archive")); }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Spool> m_spool;
};

void tst_Spool::init()
{
    m_spool.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("archive")));
    m_spool = std::make_unique<Spool>(m_dir->filePath(QStringLiteral("spool")));
    QString error;
    QVERIFY2(m_spool->open(&error), qPrintable(error));
}

void tst_Spool::linesReachTheDiskOneByOne()
{
    const QString path = m_spool->nextReceivingPath();
    DurableLineFile file(path, Spool::receivingHeader(Port, Parameters));
    LineWriter writer(file);
    writer.writeLine("");
    writer.writeLine("Weld 1");
    const QByteArray header = Spool::receivingHeader(Port, Parameters);
    QCOMPARE(contentOf(path), header + "\r\nWeld 1\r\n");
    // A line is written whole, with its line end, or not yet at all.
    QCOMPARE(file.write("Weld 2"), 6);
    QCOMPARE(contentOf(path), header + "\r\nWeld 1\r\n");
    QCOMPARE(file.write("\r\n"), 2);
    QCOMPARE(contentOf(path), header + "\r\nWeld 1\r\nWeld 2\r\n");
}

void tst_Spool::linesHeldInMemoryWhileTheDiskRefuses()
{
    // A full disk, as far as this process can tell: the file takes its
    // header and two lines, then refuses.
    const QByteArray header = Spool::receivingHeader(Port, Parameters);
    const QString path = m_spool->nextReceivingPath();
    DurableLineFile file(path, header);
    LineWriter writer(file);
    QByteArray sent;
    {
        FileSizeLimit full(header.size() + 2 * 11 + 4);
        QVERIFY(full.isActive());
        for (int line = 1; line <= 5; ++line) {
            const QByteArray text = "Weld " + QByteArray::number(line) + " ok";
            QVERIFY2(writer.writeLine(text), qPrintable(file.errorString()));
            sent += text + "\r\n";
        }
        // Whole lines only on the disk; every line in memory.
        QCOMPARE(contentOf(path), header + sent.left(2 * 11));
        QVERIFY(file.holdsBack());
        QCOMPARE(file.text(), sent);
        QVERIFY(!file.failure().isEmpty());
        QVERIFY(!file.writeHeldBack());
    }
    // The disk takes them again.
    QVERIFY(file.writeHeldBack());
    QVERIFY(!file.holdsBack());
    QCOMPARE(contentOf(path), header + sent);
    QString error;
    const std::optional<SpoolItem> sealed = m_spool->seal(file, entryEndingAt(QDateTime::currentDateTime()), &error);
    QVERIFY2(sealed, qPrintable(error));
    QCOMPARE(m_spool->read(sealed->path, &error)->text, sent);
    QCOMPARE(sealed->entry.lines, 5);
}

void tst_Spool::pollingWithoutAProtocolLeavesNoFile()
{
    const QString path = m_spool->nextReceivingPath();
    {
        DurableLineFile file(path, Spool::receivingHeader(Port, Parameters));
        QVERIFY(!file.created());
    }
    QVERIFY(!QFileInfo::exists(path));
    // An existing file is never written over; the line is kept all the same.
    put(path, "someone else's");
    DurableLineFile file(path, Spool::receivingHeader(Port, Parameters));
    LineWriter writer(file);
    QVERIFY(writer.writeLine("Weld 1"));
    QCOMPARE(contentOf(path), QByteArray("someone else's"));
    QVERIFY(file.holdsBack());
    QCOMPARE(file.text(), QByteArray("Weld 1\r\n"));
    QVERIFY(m_spool->protocolItem(file, entryEndingAt(QDateTime::currentDateTime())).receivingPath.isEmpty());
}

void tst_Spool::sealedProtocolWaitsAsAnItem()
{
    // A zone with an offset and summer time, given as a rule so that no
    // zone database is needed.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    const auto restoreZone = qScopeGuard([zone] {
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
    });
    const QString path = m_spool->nextReceivingPath();
    const auto received = receive(path, { "", "Weld 1  12,5 kA", "\f", "Weld 2" });
    const QDateTime end(QDate(2026, 12, 13), QTime(14, 5, 33, 250));
    QString error;
    const std::optional<SpoolItem> sealed = m_spool->seal(*received, entryEndingAt(end), &error);
    QVERIFY2(sealed, qPrintable(error));
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(m_spool->items(), QStringList { sealed->path });

    const std::optional<SpoolItem> read = m_spool->read(sealed->path, &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->text, Text);
    QVERIFY(read->hasText);
    QCOMPARE(read->stage, SpoolItem::Stage::Waiting);
    QCOMPARE(read->entry.lines, 4);
    QCOMPARE(read->entry.bytesReceived, 31);
    QCOMPARE(read->entry.outcome, LoggedOutcome::Completed);
    // The time comes back to the millisecond, with its offset: the name
    // and the log line are those the moment it ended would have given.
    QCOMPARE(read->entry.end, end);
    QCOMPARE(archiveFileName(read->entry.end, Port), QStringLiteral("2026-12-13_14-05-33_dev_ttyUSB0.qvl"));
    DownloadLogEntry logged = entryEndingAt(end);
    logged.lines = 4;
    QCOMPARE(downloadLogBody(read->entry), downloadLogBody(logged));
    QVERIFY(downloadLogBody(logged).startsWith("2026-12-13T14:05:33+01:00,"));
}

void tst_Spool::itemsKeepTheirOrderAcrossRuns()
{
    QString error;
    const QDateTime end = QDateTime::currentDateTime();
    for (int i = 0; i < 10; ++i)
        QVERIFY(m_spool->add(entryEndingAt(end.addSecs(i), LoggedOutcome::PortLost), &error));
    m_spool = std::make_unique<Spool>(m_dir->filePath(QStringLiteral("spool")));
    QVERIFY(m_spool->open(&error));
    QVERIFY(m_spool->add(entryEndingAt(end.addSecs(10), LoggedOutcome::PortBack), &error));
    const QStringList items = m_spool->items();
    QCOMPARE(items.size(), 11);
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(m_spool->read(items[i], &error)->entry.end, end.addSecs(i));
}

void tst_Spool::leftoverBecomesInterrupted()
{
    const QString path = m_spool->nextReceivingPath();
    receive(path, { "", "Weld 1  12,5 kA", "\f", "Weld 2" });
    const QDateTime lastLine = QFileInfo(path).lastModified();
    const QString empty = m_spool->nextReceivingPath();
    put(empty, Spool::receivingHeader(Port, Parameters)); // died before its first line was on the disk

    // The next run.
    m_spool = std::make_unique<Spool>(m_dir->filePath(QStringLiteral("spool")));
    QString error;
    QVERIFY(m_spool->open(&error));
    m_spool->recoverInterrupted();

    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(empty));
    const QStringList items = m_spool->items();
    QCOMPARE(items.size(), 1);
    const std::optional<SpoolItem> item = m_spool->read(items.first(), &error);
    QCOMPARE(item->text, Text);
    QCOMPARE(item->entry.outcome, LoggedOutcome::Interrupted);
    QCOMPARE(item->entry.port, Port);
    QCOMPARE(item->entry.parameters, Parameters);
    QCOMPARE(item->entry.end, lastLine);
    QCOMPARE(item->entry.bytesReceived, Text.size());
    QCOMPARE(item->entry.lines, 4);
}

void tst_Spool::leftoverAlreadySealedCountsOnce()
{
    // Died between writing the item and removing the receiving file.
    const QString path = m_spool->nextReceivingPath();
    const auto file = receive(path, { "", "Weld 1" });
    const QByteArray received = contentOf(path);
    QString error;
    const std::optional<SpoolItem> sealed = m_spool->seal(*file, entryEndingAt(QDateTime::currentDateTime()), &error);
    QVERIFY(sealed);
    put(path, received);

    m_spool = std::make_unique<Spool>(m_dir->filePath(QStringLiteral("spool")));
    QVERIFY(m_spool->open(&error));
    m_spool->recoverInterrupted();
    QCOMPARE(m_spool->items(), QStringList { sealed->path });
    QCOMPARE(m_spool->read(sealed->path, &error)->entry.outcome, LoggedOutcome::Completed);
    QVERIFY(!QFileInfo::exists(path));
}

void tst_Spool::oneStationPerFolder()
{
    Spool second(m_spool->folder());
    QString error;
    QVERIFY(!second.open(&error));
    QVERIFY2(error.contains(QStringLiteral("another station")), qPrintable(error));
    m_spool.reset();
    QVERIFY(second.open(&error));
}

void tst_Spool::folderForEveryPort_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("folder");
    QTest::newRow("tty") << "/dev/ttyUSB0" << "dev_ttyUSB0";
    // Windows has devices of these names in every folder.
    QTest::newRow("COM5") << "COM5" << "COM5_port";
    QTest::newRow("com1") << "com1" << "com1_port";
    QTest::newRow("COM10") << "\\\\.\\COM10" << "COM10";
    QTest::newRow("named") << "NUL.adapter" << "NUL.adapter_port";
}

void tst_Spool::folderForEveryPort()
{
    QFETCH(QString, port);
    QFETCH(QString, folder);
    const QString data = m_dir->filePath(QStringLiteral("data"));
    const QString path = Spool::folderFor(data, port);
    QCOMPARE(path, data + QStringLiteral("/spool/") + folder);
    Spool spool(path);
    QString error;
    QVERIFY2(spool.open(&error), qPrintable(error));
}

void tst_Spool::handOverArchivesAndLogs()
{
    const auto received = receive(m_spool->nextReceivingPath(), { "", "Weld 1  12,5 kA", "\f", "Weld 2" });
    const QDateTime end(QDate(2026, 12, 13), QTime(14, 5, 33));
    QString error;
    std::optional<SpoolItem> item = m_spool->seal(*received, entryEndingAt(end), &error);

    const HandOverResult result = handOver(archive(), *m_spool, *item);
    QCOMPARE(result.status, HandOverResult::Status::Done);
    const QString name = archiveFileName(end, Port);
    QCOMPARE(QDir(archive()).entryList({ "*.qvl" }), QStringList { name });
    QCOMPARE(contentOf(QDir(archive()).filePath(name)), ProtocolFormat::encode(Text).bytes);
    DownloadLogEntry logged = entryEndingAt(end);
    logged.lines = 4;
    logged.archiveFile = name;
    logged.sha256 = sha256Hex(ProtocolFormat::encode(Text).bytes);
    QCOMPARE(contentOf(QDir(archive()).filePath(DownloadLogName)), downloadLogHeader() + downloadLogLine(logged, zeroChain()));
    QVERIFY(m_spool->items().isEmpty());
}

void tst_Spool::diesBetweenTwoSteps_data()
{
    QTest::addColumn<bool>("fileWritten");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("lineWritten");
    QTest::newRow("after the file, before the mark") << true << false << false;
    QTest::newRow("after the mark, before the line") << true << true << false;
    QTest::newRow("after the line, before the item went") << true << true << true;
}

void tst_Spool::diesBetweenTwoSteps()
{
    QFETCH(bool, fileWritten);
    QFETCH(bool, marked);
    QFETCH(bool, lineWritten);
    // A protocol of the same moment on the same port already in the archive
    // (the name is taken): the item's own copy gets "_2".
    const QDateTime end(QDate(2026, 12, 13), QTime(14, 5, 33));
    QVERIFY(archiveProtocol(archive(), "\r\nanother protocol\r\n", end, Port).ok());
    const auto received = receive(m_spool->nextReceivingPath(), { "", "Weld 1  12,5 kA", "\f", "Weld 2" });
    QString error;
    std::optional<SpoolItem> item = m_spool->seal(*received, entryEndingAt(end), &error);

    // The steps that the run which died had done.
    const QString name = archiveFileName(end, Port, 2);
    if (fileWritten)
        QCOMPARE(QFileInfo(archiveProtocol(archive(), item->text, end, Port).path).fileName(), name);
    const QByteArray sha256 = sha256Hex(ProtocolFormat::encode(item->text).bytes);
    if (marked) {
        item->entry.archiveFile = name;
        item->entry.sha256 = sha256;
        QVERIFY(m_spool->markLogging(*item, &error));
    }
    if (lineWritten)
        QVERIFY(appendToDownloadLog(archive(), item->entry));

    // The next run, from what the spool holds.
    m_spool = std::make_unique<Spool>(m_dir->filePath(QStringLiteral("spool")));
    QVERIFY(m_spool->open(&error));
    std::optional<SpoolItem> again = m_spool->read(m_spool->items().value(0), &error);
    QVERIFY2(again, qPrintable(error));
    QCOMPARE(handOver(archive(), *m_spool, *again).status, HandOverResult::Status::Done);

    QCOMPARE(QDir(archive()).entryList({ "*.qvl" }), (QStringList { archiveFileName(end, Port), name }));
    const QStringList lines = QString::fromUtf8(contentOf(QDir(archive()).filePath(DownloadLogName)))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2); // the header and the one line
    QVERIFY2(lines.last().contains(QStringLiteral(",completed,31,4,%1,%2,").arg(name, QString::fromLatin1(sha256))),
        qPrintable(lines.last()));
    QVERIFY(m_spool->items().isEmpty());
}

void tst_Spool::logRefusedAfterTheFile()
{
    // The log cannot be written (here a folder stands in its place): the
    // protocol file is written, the item waits; once the log can be written
    // the line follows, and the file is not written a second time.
    QVERIFY(QDir(archive()).mkdir(DownloadLogName));
    const auto received = receive(m_spool->nextReceivingPath(), { "", "Weld 1" });
    QString error;
    std::optional<SpoolItem> item = m_spool->seal(*received, entryEndingAt(QDateTime::currentDateTime()), &error);

    const HandOverResult refused = handOver(archive(), *m_spool, *item);
    QCOMPARE(refused.status, HandOverResult::Status::ArchiveFailed);
    QVERIFY2(refused.reason.contains(DownloadLogName), qPrintable(refused.reason));
    QCOMPARE(QDir(archive()).entryList({ "*.qvl" }).size(), 1);
    QCOMPARE(m_spool->items().size(), 1);

    QVERIFY(QDir(archive()).rmdir(DownloadLogName));
    std::optional<SpoolItem> again = m_spool->read(m_spool->items().value(0), &error);
    QCOMPARE(handOver(archive(), *m_spool, *again).status, HandOverResult::Status::Done);
    const QStringList files = QDir(archive()).entryList({ "*.qvl" });
    QCOMPARE(files.size(), 1);
    QVERIFY(contentOf(QDir(archive()).filePath(DownloadLogName)).contains(files.first().toUtf8() + ','));
    QVERIFY(m_spool->items().isEmpty());
}

void tst_Spool::sameTextTwiceInOneSecond_data()
{
    QTest::addColumn<bool>("leftByAnEarlierRun");
    QTest::newRow("handed over as they come") << false;
    // Both waited (the archive out of reach) when the run died: the first
    // one's file is not taken for the second one's copy.
    QTest::newRow("left by an earlier run") << true;
}

void tst_Spool::sameTextTwiceInOneSecond()
{
    QFETCH(bool, leftByAnEarlierRun);
    // A clock without a battery, the hour repeated in autumn: the same
    // protocol twice at one time stamp is two protocols, two files.
    const QDateTime end(QDate(2026, 10, 25), QTime(2, 30, 0));
    QList<SpoolItem> items;
    QStringList names;
    for (int copy = 0; copy < 2; ++copy) {
        const auto received = receive(m_spool->nextReceivingPath(), { "", "Weld 1  12,5 kA" });
        QString error;
        std::optional<SpoolItem> item = m_spool->seal(*received, entryEndingAt(end), &error);
        QVERIFY2(item, qPrintable(error));
        items << *item;
        names << archiveFileName(end, Port, copy + 1);
    }
    if (leftByAnEarlierRun) {
        m_spool = std::make_unique<Spool>(m_dir->filePath(QStringLiteral("spool")));
        QString error;
        QVERIFY(m_spool->open(&error));
        for (SpoolItem &item : items)
            item = *m_spool->read(item.path, &error);
    }
    for (SpoolItem &item : items)
        QCOMPARE(handOver(archive(), *m_spool, item).status, HandOverResult::Status::Done);

    QCOMPARE(QDir(archive()).entryList({ "*.qvl" }), names);
    const QByteArray log = contentOf(QDir(archive()).filePath(DownloadLogName));
    for (const QString &name : names)
        QCOMPARE(log.count(',' + name.toUtf8() + ','), 1);
}

void tst_Spool::unstorableTextIsKeptAndLogged()
{
    const QByteArray text = SampleProtocols::unstorableText();
    QVERIFY(!text.isEmpty());
    const auto received = receive(m_spool->nextReceivingPath(), { "", text.mid(2, text.size() - 4) });
    QString error;
    std::optional<SpoolItem> item = m_spool->seal(*received, entryEndingAt(QDateTime::currentDateTime()), &error);

    const HandOverResult result = handOver(archive(), *m_spool, *item);
    QCOMPARE(result.status, HandOverResult::Status::Done);
    QCOMPARE(contentOf(result.keptText), text);
    QCOMPARE(result.unstorable, (TextPosition { 2, 2 }));
    QVERIFY(QDir(archive()).entryList({ "*.qvl" }).isEmpty());
    // Logged as the Download command logs it: without a file.
    QVERIFY(contentOf(QDir(archive()).filePath(DownloadLogName)).contains(",completed,31,2,,,"));
    QVERIFY(m_spool->items().isEmpty());
}

ORLO_TEST_GUILESS_MAIN(tst_Spool)
#include "tst_spool.moc"
