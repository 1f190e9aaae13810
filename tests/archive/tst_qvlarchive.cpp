// The companion's verify and grep as a user runs them: status, what goes to
// the standard output and what to the standard error, in English and in
// another language.
#include "archive/archivesettings.h"
#include "archive/downloadlog.h"
#include "archive/protocolarchive.h"
#include "common/companion.h"
#include "common/specialfiles.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/protocolformat.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {
// The file name archiveProtocol gives the second protocol kept in init; the rows that change,
// replace or name a single protocol use this one.
const QString B = QStringLiteral("2026-12-13_15-00-00_COM1.qvl");

// The list is taken by value, so each argument gets the real temporary folder in place of "<dir>"
// without touching the row's data. The expected output is filled in separately.
QStringList withDir(QStringList arguments, const QString &dir)
{
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("<dir>"), dir);
    return arguments;
}
} // namespace

class tst_QvlArchive : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void verify_data();
    void verify();
    void verifyTellsAFolderItCannotList();
    void grep_data();
    void grep();
    void grepBeyondTheProtocolsOfAFolder_data();
    void grepBeyondTheProtocolsOfAFolder();

private:
    void keep(const QByteArray &text, const QDateTime &end);
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Clearing settings first drops the archive folder and the ArchiveHead left by the previous row.
// Each row then starts with three protocols, each archived and logged, which verify counts as
// sound.
void tst_QvlArchive::init()
{
    TestEnvironment::clearSettings();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir("archive"));
    keep("\r\nNaht 1 \xc4\xd6\xdc\r\nEnde\r\n", QDateTime(QDate(2026, 12, 13), QTime(14, 5, 33)));
    keep("\r\nNaht 2 \xe4\xf6\xfc\r\n", QDateTime(QDate(2026, 12, 13), QTime(15, 0, 0)));
    keep("\r\nNaht 3\r\n", QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0)));
}

// Archives one protocol and appends its line to downloads.csv, naming the file archiveProtocol
// chose and the sha256 it returned. This keeps folder and log in step, and the ArchiveHead that
// archiveHeadFor reads later is tied to these log lines.
void tst_QvlArchive::keep(const QByteArray &text, const QDateTime &end)
{
    const QString folder = path("archive");
    const ArchiveResult archived = archiveProtocol(folder, text, end, QStringLiteral("COM1"));
    // On failure the archiver's reason is printed. Like the QVERIFY below, it returns only from
    // keep, so init goes on.
    QVERIFY2(archived.ok(), qPrintable(archived.reason));
    const DownloadLogEntry entry { end, QStringLiteral("COM1"), QStringLiteral("19200,N,8,1"), LoggedOutcome::Completed,
        text.size(), 2, QFileInfo(archived.path).fileName(), archived.sha256 };
    QVERIFY(appendToDownloadLog(folder, entry));
}

// The statuses seen here are 0 when nothing is wrong, 1 when problems are found or the folder is
// missing or unreadable, and 2 when the folder is no archive or the command line is wrong. Only
// the beginning of err is compared, so the usage text after "usage:" need not be written out.
void tst_QvlArchive::verify_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // its beginning

    const QStringList archive { "verify", "<dir>/archive" };
    // In the C locale the dates are written month first, and in German day first; the Italian row
    // uses day/month.
    const QString english = "3 protocols from 12/13/2026 to 12/14/2026, ";
    const QString german = "3 Protokolle vom 13.12.2026 bis 14.12.2026, ";
    // Which of this computer's heads the log was compared with.
    const QString head = "Compared with this computer's ArchiveHead for <dir>/archive (chain <chain>\u2026).\n";
    const QString germanHead
        = "Verglichen mit dem ArchiveHead dieses Computers für <dir>/archive (Kette <chain>\u2026).\n";
    // The language column is the locale the companion runs in; "C" gives English unless --lang
    // says otherwise.
    QTest::newRow("sound") << archive << "C"
                           << "" << 0 << head + english + "0 problems\n"
                           << "";
    QTest::newRow("sound, --lang de") << archive + QStringList { "--lang", "de" } << "C"
                                      << "" << 0 << germanHead + german + "0 Probleme\n"
                                      << "";
    // No --lang here: German comes from the system locale alone.
    QTest::newRow("sound, German system") << archive << "de_DE.UTF-8"
                                          << "" << 0 << germanHead + german + "0 Probleme\n"
                                          << "";
    // No folder on the command line: verify() stores the archive folder as the program's setting,
    // and that folder is checked.
    QTest::newRow("the folder set in the program") << QStringList { "verify" } << "C"
                                                   << "setting" << 0 << head + english + "0 problems\n"
                                                   << "";
    // verify() clears the settings after init has archived, so no head exists; the head line
    // becomes a warning while the status stays 0.
    QTest::newRow("no head kept") << archive << "C"
                                  << "no head" << 0
                                  << "This computer keeps no ArchiveHead for this folder: a log cut short at its end "
                                     "cannot be seen here.\n"
            + english + "0 problems\n"
                                  << "";
    QTest::newRow("a changed file") << archive << "C"
                                    << "change" << 1
                                    << B + " was changed after it was archived (line 3 of the log).\n" + head + english
            + "1 problem\n"
                                    << "";
    // The "--lang=it" form with an equals sign is accepted as well as "--lang it". The changed B
    // and the extra notes.txt make two problems.
    QTest::newRow("a changed file and an extra one, Italian") << archive + QStringList { "--lang=it" } << "C"
                                                              << "change extra" << 1
                                                              << B
            + " è stato modificato dopo l'archiviazione (riga 3 del registro).\n"
              "notes.txt si trova nella cartella, ma nessuna riga del registro lo nomina.\n"
              "Confrontato con l'ArchiveHead di questo computer per <dir>/archive (catena <chain>\u2026).\n"
              "3 protocolli dal 13/12/2026 al 14/12/2026, 2 problemi\n"
                                                              << "";
    // handed over by an earlier version, on the day of the log's first line
    QTest::newRow("a log written before protection")
        << archive << "C"
        << "old log" << 0
        << "downloads-before-2026-12-13.csv (written before protection, not checked): 1 protocol\n" + head + english
            + "0 problems\n"
        << "";
    // The planted log's name claims a day that the first line of downloads.csv does not hand over.
    // Both that log and forged.qvl, which only it names, count as problems, giving status 1.
    QTest::newRow("a log planted as one written before protection")
        << archive << "C"
        << "planted log" << 1
        << "downloads-before-2020-01-01.csv is named like a log written before protection, but the log's first line "
           "does not hand it over: it is not believed, and the files it names count as extra.\n"
           "forged.qvl is in the folder, but no line of the log names it.\n"
            + head + english + "2 problems\n"
        << "";
    // After the last log line is cut, the third protocol is extra and the head no longer matches.
    // Writing to a second folder in between does not hide this, and only two protocols are
    // counted.
    QTest::newRow("a log cut at its end, another folder written since")
        << archive << "C"
        << "cut, other folder" << 1
        << "2026-12-14_09-30-00_COM1.qvl is in the folder, but no line of the log names it.\n"
           "The log no longer holds the line that this computer wrote last (chain <chain>\u2026): it was cut short or "
           "replaced.\n"
            + head + "2 protocols from 12/13/2026 to 12/13/2026, 2 problems\n"
        << "";
    // A missing folder gives status 1 with only an error, unlike a folder without a log, which
    // gives 2.
    QTest::newRow("the folder is missing") << QStringList { "verify", "<dir>/gone" } << "C"
                                           << "" << 1 << ""
                                           << "The folder does not exist:\n<dir>/gone\n";
    // Never waits on what is not a regular file: a FIFO would hold it for
    // ever, /dev/zero would be read for ever.
    const QString notRegular = " cannot be read: it is not a regular file but a folder, a FIFO or a device\n";
    // The same message covers a FIFO and a link to /dev/zero, so verify looks at the kind of file
    // before reading; B counts as one problem.
    QTest::newRow("a protocol replaced by a FIFO") << archive << "C"
                                                   << "fifo" << 1 << B + notRegular + head + english + "1 problem\n"
                                                   << "";
    QTest::newRow("a protocol replaced by a link to /dev/zero")
        << archive << "C"
        << "zero" << 1 << B + notRegular + head + english + "1 problem\n"
        << "";
    // Without a readable log no protocol is counted; the unreadable log itself is the only
    // problem.
    QTest::newRow("the log made a FIFO") << archive << "C"
                                         << "log fifo" << 1 << "downloads.csv" + notRegular + head + "0 protocols, 1 problem\n"
                                         << "";
    QTest::newRow("the log made a FIFO, German")
        << archive + QStringList { "--lang", "de" } << "C"
        << "log fifo" << 1
        << "downloads.csv kann nicht gelesen werden: es ist keine gewöhnliche Datei, sondern ein Ordner, eine FIFO "
           "oder ein Gerät\n"
            + germanHead + "0 Protokolle, 1 Problem\n"
        << "";
    // Where it could not look, it does not say that all is well.
    QTest::newRow("protocols without a log") << archive << "C"
                                             << "no log" << 2 << ""
                                             << "<dir>/archive is not an archive folder: it holds no downloads.csv.\n";
    // An empty folder is treated like one without a log: status 2 and nothing on stdout, not "0
    // protocols, 0 problems".
    QTest::newRow("an empty folder") << QStringList { "verify", "<dir>/empty" } << "C"
                                     << "empty" << 2 << ""
                                     << "<dir>/empty is not an archive folder: it holds no downloads.csv.\n";
    QTest::newRow("an empty folder, Spanish") << QStringList { "verify", "<dir>/empty", "--lang", "es" } << "C"
                                              << "empty" << 2 << ""
                                              << "<dir>/empty no es una carpeta de archivo: no contiene downloads.csv.\n";
    // A protocol file given in place of a folder is refused with status 2.
    QTest::newRow("a file") << QStringList { "verify", "<dir>/archive/" + B } << "C"
                            << "" << 2 << ""
                            << "<dir>/archive/" + B + " is a file, not a folder.\n";
    // copies counts two protocols because the one in copies/older is counted too. The folder
    // "nothing" holds no protocol and is not named.
    QTest::newRow("protocols in folders inside")
        << archive << "C"
        << "subfolders" << 1
        << "copies is a folder inside the archive folder; the protocols it holds are not checked: 2 protocols.\n"
           "more is a folder inside the archive folder; the protocols it holds are not checked: 1 protocol.\n"
            + head + english + "2 problems\n"
        << "";
    QTest::newRow("no folder given and none set") << QStringList { "verify" } << "C"
                                                  << "" << 2 << ""
                                                  << "No archive folder is set: give the folder to check.\nusage:";
    // The message follows the German locale, but the usage text that follows still begins with
    // "usage:".
    QTest::newRow("no folder given and none set, German")
        << QStringList { "verify" } << "de_DE.UTF-8"
        << "" << 2 << ""
        << "Es ist kein Archivordner eingestellt: bitte den zu prüfenden Ordner angeben.\nusage:";
    QTest::newRow("two folders") << QStringList { "verify", "a", "b" } << "C"
                                 << "" << 2 << ""
                                 << "verify takes at most one folder.\nusage:";
    // The message lists the languages accepted: de, en, es and it.
    QTest::newRow("unknown language") << archive + QStringList { "--lang", "fr" } << "C"
                                      << "" << 2 << ""
                                      << "Unknown language: fr (de, en, es or it)\nusage:";
}

// A row's change word selects the setup. "change" and "extra" are found with contains, so "change
// extra" does both, while the other words must match exactly.
void tst_QvlArchive::verify()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, language);
    QFETCH(QString, change);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const QString folder = path("archive");
    if (change.contains("change")) {
        // The owner is given write access first, so put can overwrite B whatever mode the archive
        // left it with.
        QFile::setPermissions(folder + "/" + B, QFile::ReadOwner | QFile::WriteOwner);
        put(folder + "/" + B, "changed");
    }
    if (change.contains("extra"))
        put(folder + "/notes.txt", "not a protocol");
    if (change == "old log") {
        put(folder + "/downloads-before-2026-12-13.csv",
            "time,port,parameters,outcome,bytes received,lines,archive file\r\n"
            "2026-05-01T08:00:00+02:00,COM1,\"19200,N,8,1\",completed,10,2,old.qvl\r\n");
        put(folder + "/old.qvl", "kept before protection");
    }
    if (change == "planted log") {
        put(folder + "/downloads-before-2020-01-01.csv",
            "time,port,parameters,outcome,bytes received,lines,archive file\r\n"
            "2020-01-01T08:00:00+01:00,COM1,\"19200,N,8,1\",completed,10,2,forged.qvl\r\n");
        put(folder + "/forged.qvl", "forged");
    }
    // The first folder's last log line is removed only after this computer has written to a second
    // archive folder.
    if (change == "cut, other folder") {
        // This computer writes to a second archive folder, then the first
        // one's log loses its last line.
        QVERIFY(QDir(m_dir->path()).mkdir("second"));
        // A cancelled download with no bytes, no file and no hash; it only makes this computer
        // write a log line somewhere else.
        const DownloadLogEntry entry { QDateTime(QDate(2026, 12, 15), QTime(8, 0, 0)), QStringLiteral("COM2"),
            QStringLiteral("19200,N,8,1"), LoggedOutcome::Cancelled, 0, 0, QString(), QByteArray() };
        QVERIFY(appendToDownloadLog(path("second"), entry));
        QByteArray log = contentOf(folder + "/downloads.csv");
        // Dropping the final CRLF makes lastIndexOf find the end of the line before the last. For
        // "H\r\nL1\r\nL2\r\n" this keeps "H\r\nL1\r\n", so the remaining lines stay whole.
        log.chop(2);
        put(folder + "/downloads.csv", log.left(log.lastIndexOf('\n') + 1));
    }
    if (change == "setting")
        setArchiveFolder(folder);
    // B is removed first because neither makeFifo nor QFile::link creates over an existing file;
    // QFile::link makes a symbolic link.
    if (change == "fifo" || change == "zero") {
        QVERIFY(QFile::remove(folder + "/" + B));
        QVERIFY(change == "fifo" ? makeFifo(folder + "/" + B) : QFile::link("/dev/zero", folder + "/" + B));
    }
    // Both rows remove the log; only "log fifo" puts a FIFO in its place.
    if (change == "log fifo" || change == "no log")
        QVERIFY(QFile::remove(folder + "/downloads.csv"));
    if (change == "log fifo")
        QVERIFY(makeFifo(folder + "/downloads.csv"));
    if (change == "empty")
        QVERIFY(QDir().mkpath(path("empty")));
    if (change == "subfolders") {
        QVERIFY(QDir().mkpath(folder + "/copies/older"));
        QVERIFY(QDir().mkpath(folder + "/more"));
        QVERIFY(QDir().mkpath(folder + "/nothing"));
        put(folder + "/copies/" + B, "a copy");
        put(folder + "/copies/older/" + B, "a copy");
        put(folder + "/more/" + B, "a copy");
        put(folder + "/nothing/notes.txt", "not a protocol");
    }
    // This clears settings after init has archived, so the head written for the folder is gone
    // while the folder and the log stay as they were.
    if (change == "no head")
        TestEnvironment::clearSettings();
    // The head is read after the changes, and the first 16 characters of its chain fill "<chain>".
    // With no head the placeholder becomes empty; the rows that expect no head do not use it.
    const std::optional<ArchiveHead> kept = archiveHeadFor(folder);
    // In stdout the folder appears by its canonical path, with links resolved, while stderr uses
    // the path as given, so the two are filled in differently.
    out.replace("<dir>", QFileInfo(m_dir->path()).canonicalFilePath());
    out.replace("<chain>", kept ? QString::fromLatin1(kept->chain.left(16)) : QString());

    // Only the arguments get the temporary folder; the language column is passed on as the locale
    // of the run.
    const CompanionRun run = runCompanion(withDir(arguments, m_dir->path()), language);
    QCOMPARE(QString::fromUtf8(run.out), out);
    QVERIFY2(err.isEmpty() ? run.err.isEmpty() : run.err.startsWith(err.replace("<dir>", m_dir->path())),
        qPrintable(run.err));
    QCOMPARE(run.status, status);
}

// A folder the user may not list is not an empty archive: verify says why
// and fails. Root may list any folder, so the check runs as "nobody" there.
void tst_QvlArchive::verifyTellsAFolderItCannotList()
{
    // Only root needs another user: root may list any folder, so the check runs as "nobody". For
    // other users the process keeps their identity.
    const passwd *nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (::geteuid() == 0 && !nobody)
        QSKIP("no user to run the check as");
    const QString folder = path("archive");
    // Others get read and search rights on the temporary folder so that "nobody" can reach the
    // archive folder inside it.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
            | QFile::ReadOther | QFile::ExeOther));
    // Search without read: the folder can be entered by path, but its entries cannot be listed.
    QVERIFY(QFile::setPermissions(folder, QFile::ExeOwner | QFile::ExeOther));
    // Read and write are given back when the test ends, so QTemporaryDir can list and remove the
    // folder.
    const auto restore = qScopeGuard([&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The C locale keeps the message in English, so it ends with "Permission denied".
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    if (nobody) {
        // This runs in the child before the companion starts. Supplementary groups are dropped and
        // the group is set before the user, since after setuid the process could no longer change
        // its group. Exit code 99 marks a failed switch, which the exit-code check then catches.
        process.setChildProcessModifier([uid = nobody->pw_uid, gid = nobody->pw_gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(99);
        });
    }
    // The companion binary is taken from the folder named by ORLO_BINARY_DIR; here it runs
    // directly, not through runCompanion, so the child can switch user.
    process.start(qEnvironmentVariable("ORLO_BINARY_DIR") + QStringLiteral("/orlo-stelvo-qvl"), { "verify", folder });
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    // The folder is named as given, followed by the system's reason; contains is used because
    // other text may come before it.
    QVERIFY2(err.contains(folder + " cannot be read: Permission denied\n"), qPrintable(err));
    // The status matches the missing folder, not the status 2 of a folder without a log.
    QCOMPARE(process.exitCode(), 1);
}

// Matches are printed as path:line:text, newest protocol first. Status 0 means something was
// found, 1 means nothing was, and 2 covers any error, even when hits were printed.
void tst_QvlArchive::grep_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // its beginning

    const QString first = "<dir>/archive/2026-12-13_14-05-33_COM1.qvl:2:Naht 1 ÄÖÜ\n";
    const QString second = "<dir>/archive/" + B + ":2:Naht 2 äöü\n";
    const QString third = "<dir>/archive/2026-12-14_09-30-00_COM1.qvl:2:Naht 3\n";
    QTest::newRow("a fixed string, newest first")
        << QStringList { "grep", "Naht", "<dir>/archive" } << "C" << 0 << third + second + first << "";
    QTest::newRow("umlauts, case ignored")
        << QStringList { "grep", "-i", "äöü", "<dir>/archive" } << "C" << 0 << second + first << "";
    QTest::newRow("umlauts, case kept") << QStringList { "grep", "ÄÖÜ", "<dir>/archive" } << "C" << 0 << first << "";
    // "-iE" joins ignore-case and expression in one argument. The space after the digit keeps
    // "Naht 3" out on content alone.
    QTest::newRow("an expression, options together")
        << QStringList { "grep", "-iE", "^naht [12] ", "<dir>/archive" } << "C" << 0 << second + first << "";
    // B is named on its own and again through the folder, but only the first protocol holds
    // "Ende", so one line comes out.
    QTest::newRow("a file and a folder") << QStringList { "grep", "Ende", "<dir>/archive/" + B, "<dir>/archive" } << "C"
                                         << 0 << "<dir>/archive/2026-12-13_14-05-33_COM1.qvl:3:Ende\n"
                                         << "";
    QTest::newRow("nothing found") << QStringList { "grep", "Naht 4", "<dir>/archive" } << "C" << 1 << ""
                                   << "";
    // The missing file makes the status 2, yet the folder after it is still searched and its hit
    // printed.
    QTest::newRow("a file that cannot be read") << QStringList { "grep", "Naht 2", "<dir>/missing.qvl",
        "<dir>/archive" } << "C" << 2 << second << "<dir>/missing.qvl cannot be read: ";
    QTest::newRow("a file that cannot be read, German")
        << QStringList { "grep", "Naht 2", "<dir>/missing.qvl", "<dir>/archive" } << "de_DE.UTF-8" << 2 << second
        << "<dir>/missing.qvl kann nicht gelesen werden: ";
    // Only the beginning of the message is fixed; the rest of err is not compared.
    QTest::newRow("an invalid expression") << QStringList { "grep", "-E", "(Naht", "<dir>/archive" } << "C" << 2 << ""
                                           << "Not a valid regular expression: (Naht (";
    QTest::newRow("no file given") << QStringList { "grep", "Naht" } << "C" << 2 << ""
                                   << "grep takes a pattern and at least one file or folder.\nusage:";
    // -w is not among the options the companion accepts, so it is refused with the usage text.
    QTest::newRow("an unknown option") << QStringList { "grep", "-w", "Naht", "<dir>/archive" } << "C" << 2 << ""
                                       << "Unknown option: -w\nusage:";
}

// Unlike verify, grep output uses the folder as given, not its canonical path.
void tst_QvlArchive::grep()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, language);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const CompanionRun run = runCompanion(withDir(arguments, m_dir->path()), language);
    QCOMPARE(QString::fromUtf8(run.out), out.replace("<dir>", m_dir->path()));
    QVERIFY2(err.isEmpty() ? run.err.isEmpty() : run.err.startsWith(err.replace("<dir>", m_dir->path())),
        qPrintable(run.err));
    QCOMPARE(run.status, status);
}

// Here the whole of err is compared, not only its beginning.
void tst_QvlArchive::grepBeyondTheProtocolsOfAFolder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString archive = "<dir>/archive/2026-12-14_09-30-00_COM1.qvl:2:Naht 3\n"
                            "<dir>/archive/"
        + B
        + ":2:Naht 2 äöü\n"
          "<dir>/archive/2026-12-13_14-05-33_COM1.qvl:2:Naht 1 ÄÖÜ\n";
    // A file in the folder without the .qvl suffix is named as skipped, with or without -r.
    const QString notes = "<dir>/archive/notes.txt is skipped: it is not a protocol file.\n";
    // Without -r, old is named as skipped and old/deeper is not mentioned, since old is never
    // entered.
    QTest::newRow("folders inside, told") << QStringList { "grep", "Naht", "<dir>/archive" } << 0 << archive
                                          << notes + "<dir>/archive/old is skipped: it is a folder (-r searches folders "
                                                     "inside folders).\n";
    // With -r the archive's own protocols come first, then old, then old/deeper; notes.txt is
    // still reported as skipped.
    QTest::newRow("folders inside, searched with -rn")
        << QStringList { "grep", "-rn", "Naht", "<dir>/archive" } << 0
        << archive + "<dir>/archive/old/a.qvl:2:Naht 9\n<dir>/archive/old/deeper/b.qvl:2:Naht 8\n" << notes;
    // "-n" and "-r" given as separate arguments act like "-rn"; only old/deeper/b.qvl holds "Naht
    // 8".
    QTest::newRow("-n and -r apart") << QStringList { "grep", "-n", "-r", "Naht 8", "<dir>/archive" } << 0
                                     << "<dir>/archive/old/deeper/b.qvl:2:Naht 8\n" << notes;
    // PCRE2 gives up on the first line after too many steps: that is no
    // "not found", and the other lines and files are still searched.
    QTest::newRow("an expression that gives up")
        << QStringList { "grep", "-E", "(a+)+b", "<dir>/limit/a.qvl", "<dir>/limit/b.qvl" } << 2
        << "<dir>/limit/a.qvl:3:ab OK\n<dir>/limit/b.qvl:2:ab OK\n"
        << "<dir>/limit/a.qvl, line 2: the expression needs too many steps on this line, so whether the line holds "
           "it is not known.\n";
}

void tst_QvlArchive::grepBeyondTheProtocolsOfAFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    put(path("archive/notes.txt"), "not a protocol");
    QVERIFY(QDir().mkpath(path("archive/old/deeper")));
    put(path("archive/old/a.qvl"), ProtocolFormat::encode("\r\nNaht 9\r\n").bytes);
    put(path("archive/old/deeper/b.qvl"), ProtocolFormat::encode("\r\nNaht 8\r\n").bytes);
    QVERIFY(QDir().mkpath(path("limit")));
    put(path("limit/a.qvl"), ProtocolFormat::encode("\r\n" + QByteArray(46, 'a') + "=ab OK\r\nab OK\r\n").bytes);
    put(path("limit/b.qvl"), ProtocolFormat::encode("\r\nab OK\r\n").bytes);

    // No language is given here, so the run uses the companion's default, and the messages
    // compared are English.
    const CompanionRun run = runCompanion(withDir(arguments, m_dir->path()));
    QCOMPARE(QString::fromUtf8(run.out), out.replace("<dir>", m_dir->path()));
    QCOMPARE(run.err, err.replace("<dir>", m_dir->path()));
    QCOMPARE(run.status, status);
}

ORLO_TEST_GUILESS_MAIN(tst_QvlArchive)
#include "tst_qvlarchive.moc"
