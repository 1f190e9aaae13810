// The checks an auditor relies on: each change to the log or to the files
// shows, with the line and the file concerned, and nothing else does. The
// archive is written by the program's own code; the changes are made to
// the files as a person (or a program) with access to the folder would.
#include "archive/archivechain.h"
#include "archive/archiverecords.h"
#include "archive/archivesettings.h"
#include "archive/archiveverifier.h"
#include "archive/downloadlog.h"
#include "archive/protocolarchive.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "base/settingsstore.h"
#include "documents/protocolformat.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString A = QStringLiteral("2026-12-13_14-05-33_COM1.qvl"); // line 2
const QString B = QStringLiteral("2026-12-13_15-00-00_COM1.qvl"); // line 3
// line 4: a cancelled download, no file
const QString C = QStringLiteral("2026-12-14_09-30-00_COM2.qvl"); // line 5
const QString Log = QStringLiteral("downloads.csv");

// Spells each problem kind by its enumerator name, so the expected rows read as text. A value
// outside the switch gives an empty name.
QString kindName(ArchiveProblem::Kind kind)
{
    using Kind = ArchiveProblem::Kind;
    switch (kind) {
    case Kind::FolderMissing:
        return QStringLiteral("FolderMissing");
    case Kind::NotAFolder:
        return QStringLiteral("NotAFolder");
    case Kind::FolderUnreadable:
        return QStringLiteral("FolderUnreadable");
    case Kind::NotAnArchive:
        return QStringLiteral("NotAnArchive");
    case Kind::LogUnreadable:
        return QStringLiteral("LogUnreadable");
    case Kind::NotALogLine:
        return QStringLiteral("NotALogLine");
    case Kind::LineCutOff:
        return QStringLiteral("LineCutOff");
    case Kind::ChainBroken:
        return QStringLiteral("ChainBroken");
    case Kind::NamedTwice:
        return QStringLiteral("NamedTwice");
    case Kind::FileMissing:
        return QStringLiteral("FileMissing");
    case Kind::FileUnreadable:
        return QStringLiteral("FileUnreadable");
    case Kind::FileChanged:
        return QStringLiteral("FileChanged");
    case Kind::UnlistedFile:
        return QStringLiteral("UnlistedFile");
    case Kind::HeadMissing:
        return QStringLiteral("HeadMissing");
    case Kind::ProtocolsInSubfolder:
        return QStringLiteral("ProtocolsInSubfolder");
    case Kind::NotHandedOver:
        return QStringLiteral("NotHandedOver");
    }
    return {};
}

// "Kind line file", as the rows below expect them.
QStringList described(const QList<ArchiveProblem> &problems)
{
    QStringList lines;
    for (const ArchiveProblem &problem : problems)
        lines << QStringLiteral("%1 %2 %3").arg(kindName(problem.kind)).arg(problem.line).arg(problem.file);
    return lines;
}

// The chain value by its definition, as a forger (or an auditor) computes it.
QByteArray chained(const QByteArray &previous, const QByteArray &body)
{
    // Hex SHA-256 of the previous line's chain value followed by this line's body, which is the
    // line without its last field. forge and the hand-made lines use it to write chains that
    // match.
    return QCryptographicHash::hash(previous + body, QCryptographicHash::Sha256).toHex();
}

// Local times in the one month all archive times here share.
QDateTime at(int day, int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}
} // namespace

class tst_ArchiveVerifier : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void changesShow_data();
    void changesShow();
    void countsAndDates();
    void unprotectedLogsCounted_data();
    void unprotectedLogsCounted();
    void onlyHandedOverLogsBelieved_data();
    void onlyHandedOverLogsBelieved();
    void tornLineIsOneProblem_data();
    void tornLineIsOneProblem();
    void headKeptPerFolder_data();
    void headKeptPerFolder();
    void manyFilesOnSeveralThreads();
    void progressAndCancel();

private:
    void keep(const QByteArray &text, const QDateTime &end, const QString &port);
    void logOnly(const QDateTime &end);
    // The log's lines without their line ends; the header is line 1, index 0.
    QList<QByteArray> logLines() const;
    void putLog(const QList<QByteArray> &lines) const;
    // Changes a line and writes every chain value after it anew.
    void forge(qsizetype line, const QByteArray &from, const QByteArray &to) const;
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QByteArray chainOfLine(qsizetype line) const { return logLines()[line - 1].right(64); }

    // A fresh temporary folder for each case, replaced again in onlyHandedOverLogsBelieved.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Every case starts from an archive of three protocol files and one cancelled download, each
// logged in order: the header plus four lines, five in all.
void tst_ArchiveVerifier::init()
{
    TestEnvironment::clearSettings();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The first text holds non-ASCII bytes and the second a form feed, so the hashes cover such
    // bytes too.
    keep("\r\nNaht 1 \xe4\xf6\xfc\r\n", at(13, 14, 5, 33), QStringLiteral("COM1"));
    keep("\r\nNaht 2\r\n\f\r\n", at(13, 15, 0, 0), QStringLiteral("COM1"));
    logOnly(at(13, 16, 0, 0));
    keep("\r\nNaht 3\r\n", at(14, 9, 30, 0), QStringLiteral("COM2"));
    QCOMPARE(logLines().size(), 5);
}

// Archives text under the name its end time and port give, then logs it as completed with the file
// name and hash the archive returned. Both steps must succeed or the case stops.
void tst_ArchiveVerifier::keep(const QByteArray &text, const QDateTime &end, const QString &port)
{
    const ArchiveResult archived = archiveProtocol(m_dir->path(), text, end, port);
    QVERIFY2(archived.ok(), qPrintable(archived.reason));
    // The lines field is 2 for every kept protocol, whatever the text.
    const DownloadLogEntry entry { end, port, QStringLiteral("19200,N,8,1"), LoggedOutcome::Completed, text.size(), 2,
        QFileInfo(archived.path).fileName(), archived.sha256 };
    QVERIFY(appendToDownloadLog(m_dir->path(), entry));
}

// Logs a cancelled download with no file and no hash, so its line names nothing in the folder.
void tst_ArchiveVerifier::logOnly(const QDateTime &end)
{
    const DownloadLogEntry entry { end, QStringLiteral("COM1"), QStringLiteral("19200,N,8,1"), LoggedOutcome::Cancelled,
        0, 0, QString(), QByteArray() };
    QVERIFY(appendToDownloadLog(m_dir->path(), entry));
}

QList<QByteArray> tst_ArchiveVerifier::logLines() const
{
    // Splits on LF and chops the CR from each line, which relies on every line ending in CRLF. The
    // empty element after the last line end is removed.
    QList<QByteArray> lines = contentOf(path(Log)).split('\n');
    lines.removeLast(); // after the last line end
    for (QByteArray &line : lines)
        line.chop(1);
    return lines;
}

// Writes the lines back with CRLF after each, replacing the log whole.
void tst_ArchiveVerifier::putLog(const QList<QByteArray> &lines) const
{
    QByteArray log;
    for (const QByteArray &line : lines)
        log += line + "\r\n";
    put(path(Log), log);
}

void tst_ArchiveVerifier::forge(qsizetype line, const QByteArray &from, const QByteArray &to) const
{
    QList<QByteArray> lines = logLines();
    lines[line - 1].replace(from, to);
    QByteArray previous = line == 2 ? zeroChain() : lines[line - 2].right(64);
    for (qsizetype i = line - 1; i < lines.size(); ++i) {
        // The body is everything before the last comma; the old chain value after it is dropped.
        const QByteArray body = lines[i].first(lines[i].lastIndexOf(','));
        previous = chained(previous, body);
        lines[i] = body + ',' + previous;
    }
    putLog(lines);
}

void tst_ArchiveVerifier::changesShow_data()
{
    // Each row names a change made after init and the head given to the verifier. The problems
    // list kind, log line (0 for none) and file, in the expected order.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("head"); // written: as the program left it
    QTest::addColumn<QStringList>("problems");

    QTest::newRow("sound") << ""
                           << "written" << QStringList();
    QTest::newRow("a byte of a file") << "file byte"
                                      << "written" << QStringList { "FileChanged 3 " + B };
    QTest::newRow("a field of a line") << "field"
                                       << "written" << QStringList { "ChainBroken 3 downloads.csv" };
    QTest::newRow("a deleted line") << "delete line"
                                    << "written"
                                    << QStringList { "ChainBroken 3 downloads.csv", "UnlistedFile 0 " + B };
    QTest::newRow("an inserted line") << "insert line"
                                      << "written" << QStringList { "ChainBroken 4 downloads.csv" };
    QTest::newRow("swapped lines") << "swap lines"
                                   << "written"
                                   << QStringList { "ChainBroken 3 downloads.csv", "ChainBroken 4 downloads.csv",
                                          "ChainBroken 5 downloads.csv" };
    QTest::newRow("a deleted file") << "delete file"
                                    << "written" << QStringList { "FileMissing 3 " + B };
    QTest::newRow("an extra file") << "extra file"
                                   << "written" << QStringList { "UnlistedFile 0 notes.txt" };
    QTest::newRow("a changed header") << "header"
                                      << "written" << QStringList { "NotALogLine 1 downloads.csv" };
    QTest::newRow("a line naming a file twice") << "name twice"
                                                << "none" << QStringList { "NamedTwice 5 " + A, "UnlistedFile 0 " + C };
    // Cutting the last line leaves C unnamed. Only a head for this very folder also shows that the
    // newest chain value is gone.
    QTest::newRow("a cut-off log, with ArchiveHead")
        << "cut"
        << "written" << QStringList { "UnlistedFile 0 " + C, "HeadMissing 0 downloads.csv" };
    QTest::newRow("a cut-off log, without ArchiveHead") << "cut"
                                                        << "none" << QStringList { "UnlistedFile 0 " + C };
    QTest::newRow("a cut-off log, ArchiveHead of another folder")
        << "cut"
        << "other folder" << QStringList { "UnlistedFile 0 " + C };
    QTest::newRow("a log that cannot be read") << "unreadable log"
                                               << "written" << QStringList { "LogUnreadable 0 downloads.csv" };
    QTest::newRow("another computer appended since") << ""
                                                     << "older line" << QStringList();
    // A chain written anew after an edit is consistent, so only the head, whose value no longer
    // appears in the log, shows the edit.
    QTest::newRow("the chain written anew after an edit, with ArchiveHead")
        << "forge"
        << "written" << QStringList { "HeadMissing 0 downloads.csv" };
}

void tst_ArchiveVerifier::changesShow()
{
    QFETCH(QString, change);
    QFETCH(QString, head);
    QFETCH(QStringList, problems);
    QList<QByteArray> lines = logLines();
    // written reads the head stored for this folder. The other modes build one by hand from a
    // line's chain value and a folder key.
    std::optional<ArchiveHead> headGiven;
    if (head == "written")
        headGiven = archiveHeadFor(m_dir->path());
    else if (head == "other folder")
        headGiven = ArchiveHead { chainOfLine(5), QStringLiteral("/elsewhere"), {} };
    else if (head == "older line")
        headGiven = ArchiveHead { chainOfLine(3), archiveFolderKey(m_dir->path()), {} };
    QVERIFY(head == "none" || headGiven);

    if (change == "file byte") {
        // The archive file is made writable for its owner first so the change can be written, then
        // the low bit of its fourth byte is flipped.
        QFile::setPermissions(path(B), QFile::ReadOwner | QFile::WriteOwner);
        QByteArray bytes = contentOf(path(B));
        bytes[3] = char(bytes[3] ^ 1);
        put(path(B), bytes);
    } else if (change == "field") {
        lines[2].replace(",COM1,", ",COM3,");
        putLog(lines);
    } else if (change == "delete line") {
        lines.removeAt(2);
        putLog(lines);
    } else if (change == "insert line") {
        const QByteArray body = "2026-12-13T14:30:00+01:00,COM1,\"19200,N,8,1\",cancelled,0,0,,";
        lines.insert(2, body + ',' + chained(lines[1].right(64), body));
        putLog(lines);
    } else if (change == "swap lines") {
        lines.swapItemsAt(2, 3);
        putLog(lines);
    } else if (change == "delete file") {
        QVERIFY(removeFile(path(B)));
    } else if (change == "extra file") {
        put(path("notes.txt"), "not a protocol");
    } else if (change == "header") {
        lines[0].replace("time,port", "Time,port");
        putLog(lines);
    } else if (change == "name twice") {
        forge(5, C.toUtf8() + ',' + lines[4].sliced(lines[4].indexOf(C.toUtf8()) + C.size() + 1, 64),
            A.toUtf8() + ',' + lines[1].sliced(lines[1].indexOf(A.toUtf8()) + A.size() + 1, 64));
    } else if (change == "cut") {
        lines.removeLast();
        putLog(lines);
    } else if (change == "unreadable log") {
        QVERIFY(removeFile(path(Log)));
#ifdef Q_OS_WIN
        QSKIP("QFile::link makes a shortcut file on Windows, which reads");
#endif
        // A link whose target does not exist, so the log is there as a name but cannot be read.
        QVERIFY(QFile::link(path("gone"), path(Log))); // a link to nothing
    } else if (change == "forge") {
        forge(3, ",COM1,", ",COM3,");
    }

    // The problems are compared as one joined string, so order matters and a failure prints both
    // lists whole.
    const ArchiveCheck check = ArchiveVerifier(m_dir->path(), headGiven).run();
    QCOMPARE(described(check.problems).join(" | "), problems.join(" | "));
    // sound must be true exactly when no problem is listed.
    QCOMPARE(check.sound(), problems.isEmpty());
}

void tst_ArchiveVerifier::countsAndDates()
{
    // Three protocols, since the cancelled line names no file. first and last are the end times of
    // the first and last kept protocols.
    const ArchiveCheck check = ArchiveVerifier(m_dir->path(), archiveHeadFor(m_dir->path())).run();
    QVERIFY(check.sound());
    QCOMPARE(check.protocols, 3);
    QCOMPARE(check.first, at(13, 14, 5, 33));
    QCOMPARE(check.last, at(14, 9, 30, 0));
    QVERIFY(check.unprotected.isEmpty());
}

// Logs written before protection: their files are counted, never faulted,
// and no file they name counts as extra.
void tst_ArchiveVerifier::unprotectedLogsCounted_data()
{
    QTest::addColumn<QString>("logName");
    QTest::addColumn<int>("protocols"); // of the log checked
    // by an earlier version, which named it after the day of the new log's first line
    QTest::newRow("handed over") << "downloads-before-2026-12-13.csv" << 3;
    QTest::newRow("not yet handed over") << "downloads.csv" << 0;
}

void tst_ArchiveVerifier::unprotectedLogsCounted()
{
    QFETCH(QString, logName);
    QFETCH(int, protocols);
    // A log in the format from before protection: no hash or chain columns, two completed
    // downloads and one cancelled.
    const QByteArray old = "time,port,parameters,outcome,bytes received,lines,archive file\r\n"
                           "2026-05-01T08:00:00+02:00,COM1,\"19200,N,8,1\",completed,10,2,old1.qvl\r\n"
                           "2026-05-02T08:00:00+02:00,COM1,\"19200,N,8,1\",cancelled,0,0,\r\n"
                           "2026-05-03T08:00:00+02:00,COM1,\"19200,N,8,1\",completed,10,2,old2.qvl\r\n";
    if (logName == Log) {
        // The protected log and its files give way to the old log.
        for (const QString &name : { A, B, C })
            QVERIFY(removeFile(path(name)));
    }
    put(path(logName), old);
    // old1.qvl may hold anything and old2.qvl may be missing; neither is a problem for an
    // unprotected log.
    put(path("old1.qvl"), "changed or not: nobody can tell"); // old2.qvl is gone

    const ArchiveCheck check = ArchiveVerifier(m_dir->path()).run();
    QCOMPARE(described(check.problems).join(" | "), QString());
    QCOMPARE(check.unprotected.size(), 1);
    QCOMPARE(check.unprotected[0].name, logName);
    // Two protocols, the completed lines; the cancelled one is not counted.
    QCOMPARE(check.unprotected[0].protocols, 2);
    // When handed over, the protected log's three count. When the old log is downloads.csv itself,
    // no protected protocol remains.
    QCOMPARE(check.protocols, protocols);
}

namespace {
// One completed download in the old format, naming old1.qvl.
const QByteArray OldLog = "time,port,parameters,outcome,bytes received,lines,archive file\r\n"
                          "2026-05-01T08:00:00+02:00,COM1,\"19200,N,8,1\",completed,10,2,old1.qvl\r\n";
} // namespace

// An older log is believed only when the log's first line hands it over, or
// when an earlier version handed it over on the day the log began; any other
// "before" log is a problem, and the files it names count as extra.
void tst_ArchiveVerifier::onlyHandedOverLogsBelieved_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<QStringList>("believed");
    // The name the program gives the old log when it hands it over, carrying the day the case
    // runs.
    const QString handedOver = "downloads-before-" + QDate::currentDate().toString(Qt::ISODate) + ".csv";
    QTest::newRow("handed over") << "" << QStringList() << QStringList { handedOver };
    QTest::newRow("another one planted") << "plant"
                                         << QStringList { "NotHandedOver 0 downloads-before-2020-01-01.csv",
                                                "UnlistedFile 0 forged.qvl" }
                                         << QStringList { handedOver };
    QTest::newRow("handed-over log changed") << "change old"
                                             << QStringList { "FileChanged 2 " + handedOver }
                                             << QStringList { handedOver };
    QTest::newRow("handed-over log removed") << "remove old"
                                             << QStringList { "FileMissing 2 " + handedOver, "UnlistedFile 0 old1.qvl" }
                                             << QStringList();
    QTest::newRow("a hand-over further down")
        << "hand over again"
        << QStringList { "NotHandedOver 0 downloads-before-2020-01-01.csv", "NotALogLine 4 downloads.csv",
               "UnlistedFile 0 forged.qvl" }
        << QStringList { handedOver };
    QTest::newRow("planted beside a log begun without one")
        << "fresh log, plant" << QStringList { "NotHandedOver 0 downloads-before-2020-01-01.csv", "UnlistedFile 0 forged.qvl" }
        << QStringList();
}

void tst_ArchiveVerifier::onlyHandedOverLogsBelieved()
{
    QFETCH(QString, change);
    QFETCH(QStringList, problems);
    QFETCH(QStringList, believed);
    // A fresh folder, without init's archive.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Except in the fresh case, an old log and its file are in place before the first protected
    // download.
    if (!change.contains("fresh")) {
        put(path(Log), OldLog);
        put(path("old1.qvl"), "kept before protection");
    }
    keep("\r\nNaht 1\r\n", at(13, 14, 5, 33), QStringLiteral("COM1"));
    const QString handedOver = "downloads-before-" + QDate::currentDate().toString(Qt::ISODate) + ".csv";
    if (!change.contains("fresh")) {
        QCOMPARE(contentOf(path(handedOver)), OldLog);
        QVERIFY(logLines()[1].contains(",log handed over,"));
    }
    const QByteArray planted = "time,port,parameters,outcome,bytes received,lines,archive file\r\n"
                               "2020-01-01T08:00:00+01:00,COM1,\"19200,N,8,1\",completed,10,2,forged.qvl\r\n";
    // A planted older log and the file it names, with no hand-over in the log to vouch for them.
    if (change.contains("plant") || change == "hand over again") {
        put(path("downloads-before-2020-01-01.csv"), planted);
        put(path("forged.qvl"), "forged");
    }
    if (change == "change old")
        put(path(handedOver), OldLog + "2026-05-02T08:00:00+02:00,COM1,x,completed,10,2,forged.qvl\r\n");
    if (change == "remove old")
        QVERIFY(removeFile(path(handedOver)));
    if (change == "hand over again") {
        // A line as the program writes a hand-over, chained, but not the first.
        const QByteArray body = "2026-12-13T15:00:00+01:00,,,log handed over,10,2,downloads-before-2020-01-01.csv,"
            + QCryptographicHash::hash(planted, QCryptographicHash::Sha256).toHex();
        QList<QByteArray> lines = logLines();
        lines << body + ',' + chained(lines.last().right(64), body);
        putLog(lines);
    }

    const ArchiveCheck check = ArchiveVerifier(m_dir->path(), archiveHeadFor(m_dir->path())).run();
    QCOMPARE(described(check.problems).join(" | "), problems.join(" | "));
    QStringList names;
    for (const UnprotectedLog &log : check.unprotected)
        names << log.name;
    QCOMPARE(names, believed);
    QCOMPARE(check.protocols, 1); // the hand-over is none
}

// A line cut off by a power cut, with its quote open, costs that line alone:
// the lines the program wrote after it are read and checked as written.
void tst_ArchiveVerifier::tornLineIsOneProblem_data()
{
    QTest::addColumn<QByteArray>("torn");
    QTest::newRow("in a quoted field") << QByteArray("2026-12-14T10:00:00+01:00,COM1,\"19200,N");
    QTest::newRow("in a plain field") << QByteArray("2026-12-14T10:00:00+01:00,CO");
    QTest::newRow("after a quoted line break") << QByteArray("2026-12-14T10:00:00+01:00,\"CO\r\nM1");
}

void tst_ArchiveVerifier::tornLineIsOneProblem()
{
    QFETCH(QByteArray, torn);
    QFile log(path(Log));
    // Append leaves the earlier lines and their chain untouched.
    QVERIFY(log.open(QIODevice::Append));
    QCOMPARE(log.write(torn), torn.size());
    log.close();
    const QString D = QStringLiteral("2026-12-14_11-00-00_COM1.qvl");
    // D and the protocol after it are logged after the torn text through the program's own append.
    keep("\r\nNaht 4\r\n", at(14, 11, 0, 0), QStringLiteral("COM1"));
    keep("\r\nNaht 5\r\n", at(14, 12, 0, 0), QStringLiteral("COM1"));

    const ArchiveCheck check = ArchiveVerifier(m_dir->path(), archiveHeadFor(m_dir->path())).run();
    QCOMPARE(described(check.problems).join(" | "), QStringLiteral("LineCutOff 6 downloads.csv"));
    QCOMPARE(check.protocols, 5);

    // The archive window lists the torn line as one record, and each later one as its own.
    const QList<ArchiveRecord> records = readArchiveRecords(m_dir->path()).records;
    // Seven records: init's four lines, the torn one and the two after it.
    QCOMPARE(records.size(), 7);
    QStringList files;
    for (const ArchiveRecord &record : records)
        files << record.file;
    QVERIFY(files.contains(D));
    QVERIFY(files.contains("2026-12-14_12-00-00_COM1.qvl"));
}

// Each archive folder keeps a head of its own, found under any path that
// leads to the folder; the single head of earlier versions still counts for
// its folder.
void tst_ArchiveVerifier::headKeptPerFolder_data()
{
    QTest::addColumn<QString>("head");
    QTest::newRow("written to another folder since") << "other folder";
    QTest::newRow("checked through a link") << "link";
    QTest::newRow("earlier versions' single head") << "earlier";
}

void tst_ArchiveVerifier::headKeptPerFolder()
{
    QFETCH(QString, head);
    const QByteArray newest = chainOfLine(5);
    QString folder = m_dir->path();
    QTemporaryDir other;
    // Writing to another folder gives that folder its own head and leaves this folder's head
    // alone.
    if (head == "other folder") {
        const DownloadLogEntry entry { at(15, 8, 0, 0), QStringLiteral("COM2"), QStringLiteral("19200,N,8,1"),
            LoggedOutcome::Cancelled, 0, 0, QString(), QByteArray() };
        QVERIFY(appendToDownloadLog(other.path(), entry));
        QVERIFY(archiveHeadFor(other.path()));
        QVERIFY(archiveHeadFor(other.path())->chain != newest);
    } else if (head == "link") {
#ifdef Q_OS_WIN
        QSKIP("QFile::link makes a shortcut on Windows, which is no second path to the folder");
#endif
        // A link inside the other temporary folder leading to this folder, a second path to it.
        folder = other.filePath("archive");
        QVERIFY(QFile::link(m_dir->path(), folder));
    } else if (head == "earlier") {
        TestEnvironment::clearSettings();
        // The single setting: the chain value, a space, then the folder key.
        WriteSetting(QStringLiteral("ArchiveHead"), QString::fromLatin1(newest) + ' ' + archiveFolderKey(m_dir->path()));
    }
    // In each case the head found for the path is this folder's newest chain value.
    QCOMPARE(archiveHeadFor(folder)->chain, newest);
    QList<QByteArray> lines = logLines();
    lines.removeLast(); // the log cut at its end
    putLog(lines);

    const ArchiveCheck check = ArchiveVerifier(folder, archiveHeadFor(folder)).run();
    // The cut shows as C unnamed and as the head's value missing from the log.
    QCOMPARE(described(check.problems).join(" | "), "UnlistedFile 0 " + C + " | HeadMissing 0 downloads.csv");
    QVERIFY(check.head);
    // The head is reported under the real folder's key, even when the folder is reached through
    // the link.
    QCOMPARE(check.head->folder, archiveFolderKey(m_dir->path()));
    QCOMPARE(check.head->chain, newest);
}

// Hundreds of files are hashed on several threads; the problems still come
// in the order of the log.
void tst_ArchiveVerifier::manyFilesOnSeveralThreads()
{
    QTemporaryDir dir;
    // Builds a 300-line log by hand, chaining each line from the one before. The chain value is
    // the line without its CRLF, last 64 characters.
    QByteArray log = downloadLogHeader();
    QByteArray chain = zeroChain();
    for (int i = 0; i < 300; ++i) {
        const QString name = QStringLiteral("p%1.qvl").arg(i);
        const QByteArray stored = ProtocolFormat::encode("Naht " + QByteArray::number(i) + "\r\n").bytes;
        // Every third file from index 1 (1, 4, 7, ...) gets bytes appended after its hash was
        // taken, so 100 files differ from their hash.
        put(dir.filePath(name), i % 3 == 1 ? stored + "changed" : stored);
        const DownloadLogEntry entry { at(13, 8, 0, 0).addSecs(i), QStringLiteral("COM1"),
            QStringLiteral("19200,N,8,1"), LoggedOutcome::Completed, 9, 1, name, sha256Hex(stored) };
        const QByteArray line = downloadLogLine(entry, chain);
        chain = line.chopped(2).right(64);
        log += line;
    }
    put(dir.filePath(Log), log);

    qsizetype lastDone = 0;
    ArchiveVerifier verifier(dir.path());
    // done must never decrease, and the last call must report all 300 of 300.
    verifier.setProgress([&](qsizetype done, qsizetype total) {
        QCOMPARE(total, 300);
        QVERIFY(done >= lastDone);
        lastDone = done;
    });
    const ArchiveCheck check = verifier.run();
    QStringList expected;
    for (int i = 1; i < 300; i += 3)
        expected << QStringLiteral("FileChanged %1 p%2.qvl").arg(i + 2).arg(i);
    QCOMPARE(described(check.problems).join(" | "), expected.join(" | "));
    QCOMPARE(check.protocols, 300);
    QCOMPARE(lastDone, 300);
}

void tst_ArchiveVerifier::progressAndCancel()
{
    QList<std::pair<qsizetype, qsizetype>> calls;
    ArchiveVerifier verifier(m_dir->path());
    verifier.setProgress([&](qsizetype done, qsizetype total) { calls.append({ done, total }); });
    QVERIFY(verifier.run().sound());
    QVERIFY(!calls.isEmpty());
    // The last call reports all three protocol files done out of three.
    QCOMPARE(calls.last(), (std::pair<qsizetype, qsizetype>(3, 3)));

    std::atomic_bool cancel = false;
    calls.clear();
    // The verifier reads this flag, and the new callback sets it on its first call.
    verifier.setCancelFlag(&cancel);
    verifier.setProgress([&](qsizetype done, qsizetype total) {
        calls.append({ done, total });
        cancel = true;
    });
    const ArchiveCheck cancelled = verifier.run();
    QVERIFY(cancelled.cancelled);
    QVERIFY(!cancelled.sound());
    // Only one progress call came, so the run stopped once the flag was set. The result is marked
    // cancelled and not sound.
    QCOMPARE(calls.size(), 1);
}

ORLO_TEST_GUILESS_MAIN(tst_ArchiveVerifier)
#include "tst_archiveverifier.moc"
