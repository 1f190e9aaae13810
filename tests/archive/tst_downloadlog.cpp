/*
 * Checks the download log, a CSV file in the archive folder in which each row ends with a SHA-256
 * chain value: the hash of the previous row's value plus this row's bytes, starting from 64 zeros.
 * The pure helpers csvField, outcomeName, downloadLogBody and downloadLogLine are compared against
 * hand-built bytes. appendToDownloadLog is driven against a fresh temporary folder per test, with
 * read-only and file-size guards forcing write failures. Further tests cover handing over a log
 * without chain columns, the ArchiveHead setting that remembers the newest chain value per folder,
 * and concurrent appends from helper processes that share a lock file.
 */
#include "archive/archivesettings.h"
#include "archive/downloadlog.h"
#include "common/hangwait.h"
#include "base/settingsstore.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "faults/filesizelimit.h"
#include "faults/readonlyguard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

namespace {
// A 64-character value in the shape of a hex digest, used as the archive file's hash in every
// entry and in Body.
const QByteArray FileHash = QByteArray(64, 'a');

// Builds one fixed entry; only the port varies, so a test can tell its lines apart or check UTF-8
// output. The fields are, in order: end time, port, parameters, outcome, bytes received (1234),
// lines (56), archive file name and hash.
DownloadLogEntry entry(const QString &port = QStringLiteral("COM1"))
{
    // 14:05:33 at UTC+01:00, as a local time in Central Europe would be.
    const QDateTime end(QDate(2026, 12, 13), QTime(14, 5, 33), QTimeZone(3600));
    return { end, port, QStringLiteral("19200,N,8,1"), LoggedOutcome::Completed, 1234, 56,
        QStringLiteral("2026-12-13_14-05-33_COM1.qvl"), FileHash };
}

// The seed of the chain: the first line after the header is hashed onto this value.
const QByteArray Zeros = QByteArray(64, '0');
// The header written to a new or empty log; it extends UnprotectedHeader with the sha256 and chain
// columns.
const QByteArray Header = "time,port,parameters,outcome,bytes received,lines,archive file,sha256,chain\r\n";
// The header of a log without hash columns, the kind that is handed over to a new log.
const QByteArray UnprotectedHeader = "time,port,parameters,outcome,bytes received,lines,archive file\r\n";
// The expected bytes of entry() up to the chain value: the time keeps its +01:00 offset, and the
// parameters are quoted because they hold commas.
const QByteArray Body
    = "2026-12-13T14:05:33+01:00,COM1,\"19200,N,8,1\",completed,1234,56,2026-12-13_14-05-33_COM1.qvl," + FileHash;

// The chain value as an auditor computes it: SHA-256 of the line before's
// value and this line's bytes before its last comma.
QByteArray chained(const QByteArray &previous, const QByteArray &body)
{
    // Hex output makes every chain value 64 characters long, which the tests rely on when they
    // take right(64) of a line.
    return QCryptographicHash::hash(previous + body, QCryptographicHash::Sha256).toHex();
}

// `count` lines of Body, chained from zeros, and the last chain value.
std::pair<QByteArray, QByteArray> chainedLines(int count, QByteArray previous = Zeros)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i) {
        // Each value depends on the one before it; for count 2 the second element is
        // chained(chained(Zeros, Body), Body).
        previous = chained(previous, Body);
        lines += Body + ',' + previous + "\r\n";
    }
    return { lines, previous };
}

// One chained line, CRLF included, as the first append writes it to an empty log.
const QByteArray Line = chainedLines(1).first;
} // namespace

// Qt Test runs each private slot as a test and calls init before each one, so every test starts
// with cleared settings and its own empty folder.
class tst_DownloadLog : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // ArchiveHead lives in settings, so without this step it would carry over from one test to
        // the next.
        TestEnvironment::clearSettings();
        // Replacing the pointer deletes the previous test's folder together with its files.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Pairs of raw text and the expected field: quoted when the text holds a comma, quote or line
    // break, or starts or ends with a blank; inner quotes are doubled.
    void fieldsQuotedWhereNeeded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "COM1"
                               << "COM1";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("comma") << "19200,N,8,1"
                               << "\"19200,N,8,1\"";
        QTest::newRow("quote doubled") << "a \"b\""
                                       << "\"a \"\"b\"\"\"";
        QTest::newRow("line break") << "a\r\nb"
                                    << "\"a\r\nb\"";
        QTest::newRow("leading blank") << " 19200,N,8,1"
                                       << "\" 19200,N,8,1\"";
        QTest::newRow("trailing blank") << "COM1 "
                                        << "\"COM1 \"";
        // A spreadsheet would run these as formulas.
        QTest::newRow("equals") << "=1+2"
                                << "\"'=1+2\"";
        // A leading =, +, - or @ gets an apostrophe put in front, and the whole field is quoted
        // even when it has no comma.
        QTest::newRow("plus") << "+COM1"
                              << "\"'+COM1\"";
        QTest::newRow("minus") << "-2+3"
                               << "\"'-2+3\"";
        QTest::newRow("at, with a comma") << "@SUM(A1,A2)"
                                          << "\"'@SUM(A1,A2)\"";
        // Only the first character counts; a sign later in the text leaves the field plain.
        QTest::newRow("formula sign inside") << "COM=1"
                                             << "COM=1";
    }
    void fieldsQuotedWhereNeeded()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(csvField(text), field);
    }

    // Every outcome paired with the word written to the outcome column; Broken is written as
    // "broken line", not "broken".
    void outcomeWords_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("word");
        QTest::newRow("completed") << int(LoggedOutcome::Completed) << "completed";
        QTest::newRow("broken") << int(LoggedOutcome::Broken) << "broken line";
        QTest::newRow("cancelled") << int(LoggedOutcome::Cancelled) << "cancelled";
        QTest::newRow("port lost") << int(LoggedOutcome::PortLost) << "port lost";
        QTest::newRow("port not opened") << int(LoggedOutcome::PortNotOpened) << "port not opened";
        QTest::newRow("working file") << int(LoggedOutcome::WorkingFileFailed) << "working file failed";
        QTest::newRow("stopped") << int(LoggedOutcome::Stopped) << "stopped";
        QTest::newRow("interrupted") << int(LoggedOutcome::Interrupted) << "interrupted";
        QTest::newRow("port busy") << int(LoggedOutcome::PortBusy) << "port busy";
        QTest::newRow("port paused") << int(LoggedOutcome::PortPaused) << "port paused";
        QTest::newRow("port back") << int(LoggedOutcome::PortBack) << "port back";
    }
    void outcomeWords()
    {
        QFETCH(int, outcome);
        QFETCH(QString, word);
        // The rows hold outcomes as int, and each one is cast back to the enum here.
        QCOMPARE(outcomeName(LoggedOutcome(outcome)), word);
    }

    void lineHoldsTimeWithOffsetAndFigures()
    {
        // downloadLogBody stops before the chain value and has no line end; downloadLogLine adds
        // the comma, the value chained from the given previous value, and CRLF.
        QCOMPARE(downloadLogBody(entry()), Body);
        QCOMPARE(downloadLogLine(entry(), Zeros), Line);
        // UTF-8 for a port name beyond ASCII.
        QVERIFY(downloadLogLine(entry(QString::fromUtf8("Gerät")), Zeros).contains("Ger\xc3\xa4t"));
    }

    // Each line continues the chain of the line before; the header only when new.
    void linesChainedFromZeros()
    {
        QString error;
        // Three appends to a folder that has no log: the first one also writes the header, and
        // each line's value is chained from the line before it in the file.
        for (int i = 0; i < 3; ++i)
            QVERIFY2(appendToDownloadLog(m_dir->path(), entry(), &error), qPrintable(error));
        QCOMPARE(contentOf(logPath()), Header + chainedLines(3).first);
        QCOMPARE(files(), QStringList { "downloads.csv" }); // the lock is gone
    }

    void emptyFileGetsHeader()
    {
        // A log that exists but holds no bytes gets the header, just as a missing one does.
        put(logPath(), QByteArray());
        QVERIFY(appendToDownloadLog(m_dir->path(), entry()));
        QCOMPARE(contentOf(logPath()), Header + Line);
    }

    void readOnlyLogRefusedAndUnchanged()
    {
        put(logPath(), Header + Line);
        // The guard keeps the log read-only while it lives and reports in failure() when it could
        // not.
        ReadOnlyGuard guard(logPath());
        QVERIFY2(guard.failure().isEmpty(), qPrintable(guard.failure()));
        QString error;
        // The append must fail, give a message and leave the bytes as they were.
        QVERIFY(!appendToDownloadLog(m_dir->path(), entry(), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(contentOf(logPath()), Header + Line);
    }

    void noHalfLineOnFullDisk()
    {
        put(logPath(), Header + Line);
        QString error;
        {
            // The cap leaves 20 bytes beyond the current size, which is less than one line, so any
            // partly written line would show up as extra bytes.
            FileSizeLimit full(Header.size() + Line.size() + 20); // room for part of a line only
            QVERIFY(full.isActive());
            // The limit is scoped so that it is lifted before the log is read back.
            QVERIFY(!appendToDownloadLog(m_dir->path(), entry(), &error));
        }
        QVERIFY(!error.isEmpty());
        // The bytes are unchanged: no truncated line is left behind after the failed write.
        QCOMPARE(contentOf(logPath()), Header + Line);
    }

    // A log without hashes stays as it was under a name of its own; a new log
    // starts, its first line naming the old log and its SHA-256.
    void unprotectedLogHandedOver_data()
    {
        QTest::addColumn<bool>("nameTaken");
        QTest::addColumn<QByteArray>("old");
        // An old-format row with seven fields and no hash or chain.
        const QByteArray line = "2026-01-05T08:00:00+01:00,COM1,x,completed,1,1,a.qvl";
        QTest::newRow("first hand-over of the day") << false << UnprotectedHeader + line + "\r\n";
        // A file with today's kept name already exists, so the hand-over must choose the _2 name
        // and leave that file alone.
        QTest::newRow("name taken") << true << UnprotectedHeader + line + "\r\n";
        // LF line ends and a UTF-8 byte-order mark must still be recognised as an old log and
        // handed over.
        QTest::newRow("LF line ends") << false << QByteArray(UnprotectedHeader).replace("\r\n", "\n") + line + "\n";
        QTest::newRow("byte-order mark") << false << "\xEF\xBB\xBF" + UnprotectedHeader + line + "\r\n";
    }
    void unprotectedLogHandedOver()
    {
        QFETCH(bool, nameTaken);
        QFETCH(QByteArray, old);
        put(logPath(), old);
        // The kept name carries today's date in ISO form, as in downloads-before-YYYY-MM-DD.csv.
        const QString kept = QStringLiteral("downloads-before-%1.csv").arg(QDate::currentDate().toString(Qt::ISODate));
        if (nameTaken)
            put(m_dir->filePath(kept), "an earlier hand-over");

        QString error;
        QVERIFY2(appendToDownloadLog(m_dir->path(), entry(), &error), qPrintable(error));
        // The suffix goes before the extension: downloads-before-YYYY-MM-DD_2.csv.
        const QString renamed = nameTaken ? QString(kept).replace(".csv", "_2.csv") : kept;
        // The old log is renamed as it was, byte for byte.
        QCOMPARE(contentOf(m_dir->filePath(renamed)), old);
        if (nameTaken)
            QCOMPARE(contentOf(m_dir->filePath(kept)), QByteArray("an earlier hand-over"));

        const QByteArray log = contentOf(logPath());
        QVERIFY(log.startsWith(Header));
        // Splitting on LF leaves each line ending in its CR and adds an empty piece after the
        // final line end.
        const QList<QByteArray> lines = log.sliced(Header.size()).split('\n');
        QCOMPARE(lines.size(), 3); // the hand-over, the download, and nothing after the last line end
        const QByteArray handOver = lines[0].chopped(1);
        // The body is everything before the last comma, so the chain value is left out.
        const QByteArray handOverBody = handOver.first(handOver.lastIndexOf(','));
        // The comparison starts at the first comma to skip the time, which depends on the run.
        // After it come an empty port and parameters, the outcome, the old file's size in bytes, 2
        // (its header plus one row), its new name and its SHA-256.
        QCOMPARE(handOverBody.sliced(handOverBody.indexOf(',')),
            ",,,log handed over," + QByteArray::number(old.size()) + ",2," + renamed.toUtf8() + ','
                + QCryptographicHash::hash(old, QCryptographicHash::Sha256).toHex());
        // The hand-over line opens the new chain, so it is hashed onto Zeros.
        QCOMPARE(handOver.right(64), chained(Zeros, handOverBody));
        // The download's line continues the chain from the hand-over's value.
        QCOMPARE(lines[1], chainedLines(1, handOver.right(64)).first.chopped(1));
    }

    // When the new log's first lines cannot be written, the old log is
    // downloads.csv again, to be handed over by the next download.
    void handOverTakenBackOnFullDisk()
    {
        const QByteArray old = UnprotectedHeader + "2026-01-05T08:00:00+01:00,COM1,x,completed,1,1,a.qvl\r\n";
        put(logPath(), old);
        QString error;
        {
            // There is room for the header and 20 bytes only, so the hand-over line cannot be
            // written in full.
            FileSizeLimit full(Header.size() + 20);
            QVERIFY(full.isActive());
            QVERIFY(!appendToDownloadLog(m_dir->path(), entry(), &error));
        }
        QVERIFY(!error.isEmpty());
        // The renamed copy is gone again, and no lock or temporary file remains.
        QCOMPARE(files(), QStringList { "downloads.csv" });
        QCOMPARE(contentOf(logPath()), old);
    }

    // "ArchiveHead" names the newest line this computer wrote, and moves on
    // only along the chain.
    void headRule_data()
    {
        QTest::addColumn<QString>("before"); // what happened before the last download
        QTest::addColumn<bool>("moved"); // the head names the new line
        QTest::newRow("own lines only") << "" << true;
        QTest::newRow("another computer appended since") << "other computer" << true;
        QTest::newRow("head written for another folder") << "other folder" << true;
        QTest::newRow("log cut short") << "cut" << false;
        QTest::newRow("log deleted") << "deleted" << false;
    }
    void headRule()
    {
        QFETCH(QString, before);
        QFETCH(bool, moved);
        QVERIFY(appendToDownloadLog(m_dir->path(), entry()));
        QVERIFY(appendToDownloadLog(m_dir->path(), entry()));
        // After two appends, the head holds the second line's chain value and the folder's
        // canonical path.
        const std::optional<ArchiveHead> written = archiveHeadFor(m_dir->path());
        QVERIFY(written);
        QCOMPARE(written->chain, chainedLines(2).second);
        QCOMPARE(written->folder, QFileInfo(m_dir->path()).canonicalFilePath());
        // This stands for another computer's append: a third line is added, then the head is set
        // back to the second line's value, which is still in the log, so the next append moves the
        // head on.
        if (before == "other computer") {
            QVERIFY(appendToDownloadLog(m_dir->path(), entry()));
            setArchiveHead(*written);
        } else if (before == "other folder") {
            // A head recorded for a different folder does not stop this folder's head from being
            // set.
            setArchiveHead({ QByteArray(64, 'b'), QStringLiteral("/elsewhere"), {} });
        } else if (before == "cut") {
            put(logPath(), Header + chainedLines(1).first);
        } else if (before == "deleted") {
            // With the log deleted, the next append starts a new chain that lacks the head's
            // value, so the head stays put.
            QVERIFY(QFile::remove(logPath()));
        }

        QVERIFY(appendToDownloadLog(m_dir->path(), entry(QStringLiteral("COM9"))));
        const QList<QByteArray> lines = contentOf(logPath()).split('\n');
        // The second-last piece is the newest line; right(65) takes its 64-character chain value
        // plus the CR, and left(64) drops the CR.
        const QByteArray newest = lines.value(lines.size() - 2).right(65).left(64);
        QCOMPARE(archiveHeadFor(m_dir->path())->chain, moved ? newest : written->chain);
    }

    // The single head of earlier versions counts for its folder until the
    // folder's own head takes over from it; one of another folder stays.
    void earlierVersionsHeadTakenOver_data()
    {
        QTest::addColumn<bool>("sameFolder");
        QTest::newRow("this folder") << true;
        QTest::newRow("another folder") << false;
    }
    void earlierVersionsHeadTakenOver()
    {
        QFETCH(bool, sameFolder);
        QVERIFY(appendToDownloadLog(m_dir->path(), entry()));
        // The earlier single-head format: a 64-character chain value, a space and a folder path,
        // all in one setting.
        const QString earlier = QString(64, 'c') + ' '
            + (sameFolder ? QFileInfo(m_dir->path()).canonicalFilePath() : QStringLiteral("/elsewhere"));
        // Clearing the settings removes the folder heads written by the append above, leaving only
        // the earlier value.
        TestEnvironment::clearSettings();
        WriteSetting(SettingKeys::ArchiveHead, earlier);
        // The earlier head counts only for the folder it names.
        QCOMPARE(archiveHeadFor(m_dir->path()).has_value(), sameFolder);

        QVERIFY(appendToDownloadLog(m_dir->path(), entry()));
        // In the same folder the earlier head stays, because the log's chain from Zeros never
        // meets 64 'c's. In another folder, this folder's own head takes the new line's value.
        QCOMPARE(archiveHeadFor(m_dir->path())->chain, sameFolder ? QByteArray(64, 'c') : chainedLines(2).second);
        // The earlier setting is left untouched in both cases.
        QCOMPARE(ReadSetting(SettingKeys::ArchiveHead), earlier);
        if (sameFolder) {
            // A log that holds the earlier head's line again: the folder's own head takes over.
            put(logPath(), Header + Body + ',' + QByteArray(64, 'c') + "\r\n");
            QVERIFY(appendToDownloadLog(m_dir->path(), entry()));
            QCOMPARE(archiveHeadFor(m_dir->path())->chain, chained(QByteArray(64, 'c'), Body));
            // Once the folder's own head has moved past it, the earlier setting is cleared.
            QCOMPARE(ReadSetting(SettingKeys::ArchiveHead), QString());
        }
    }

    // Another program appending holds the lock: this one waits, then
    // continues the chain from the other's line.
    void appendWaitsForTheLock()
    {
        // Taking the same lock file that the log code uses makes the helper wait.
        QLockFile held(m_dir->filePath(QString::fromLatin1(DownloadLogLockName)));
        QVERIFY(held.lock());
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedChannels);
        // ORLO_LOG_HELPER is a program path fixed at compile time; the helper is given the folder
        // and a line count.
        writer.start(QStringLiteral(ORLO_LOG_HELPER), { m_dir->path(), QStringLiteral("1") });
        QVERIFY(writer.waitForStarted());
        // The helper is still running after one second and no log exists yet, so it is waiting on
        // the lock, not writing.
        QVERIFY(!writer.waitForFinished(1000));
        QVERIFY(!QFile::exists(logPath()));
        held.unlock();
        // HangMs bounds the wait once the lock is released.
        QVERIFY(writer.waitForFinished(HangMs));
        QCOMPARE(writer.exitCode(), 0);
        QVERIFY(contentOf(logPath()).startsWith(Header));
    }

    // The program and a capture station may append at the same moment: the
    // log stays one chain of whole lines.
    void severalProcessesKeepOneChain()
    {
        // Four processes of 25 lines each give 100 lines, plus the empty piece after the final
        // CRLF.
        constexpr int Processes = 4, Lines = 25;
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int i = 0; i < Processes; ++i) {
            writers.push_back(std::make_unique<QProcess>());
            writers.back()->setProcessChannelMode(QProcess::ForwardedChannels);
            writers.back()->start(QStringLiteral(ORLO_LOG_HELPER), { m_dir->path(), QString::number(Lines) });
        }
        for (const auto &writer : writers) {
            // A generous timeout, because the processes take turns on the lock.
            QVERIFY(writer->waitForFinished(120000));
            QCOMPARE(writer->exitCode(), 0);
        }
        const QByteArray log = contentOf(logPath());
        QVERIFY(log.startsWith(Header));
        const QList<QByteArray> lines = log.sliced(Header.size()).split('\n');
        QCOMPARE(lines.size(), Processes * Lines + 1);
        QByteArray previous = Zeros;
        // Each last field must equal the hash of the previous value and the line's own body, so an
        // interleaved or lost line breaks the sequence; the failure message gives the file line as
        // i + 2, counting the header.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QByteArray line = lines[i].chopped(1); // the CR
            const qsizetype comma = line.lastIndexOf(',');
            QVERIFY2(line.mid(comma + 1) == chained(previous, line.left(comma)), qPrintable(QString::number(i + 2)));
            previous = line.mid(comma + 1);
        }
    }

private:
    QString logPath() const { return m_dir->filePath(QString::fromLatin1(DownloadLogName)); }
    // Hidden files are included so that a lock or temporary file left behind would show.
    QStringList files() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

ORLO_TEST_GUILESS_MAIN(tst_DownloadLog)
#include "tst_downloadlog.moc"
