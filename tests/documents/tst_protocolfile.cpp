/*
 * Tests how ProtocolFile saves text into the encoded protocol format, opens such files into the
 * shared working file, completes chosen names and reports failures. Before each test, init creates
 * a fresh temporary directory and removes the working file, whether a test left it as a file or as
 * a directory. Saved files are compared byte for byte with ProtocolFormat::encode, and opened
 * files with the plain text in the working file. Failures are checked by their status, reason and
 * path, by an old target that keeps its content, and by a directory with no leftover files.
 */
#include "common/specialfiles.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/protocolfile.h"
#include "documents/protocolformat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Placed at the target before a save; every failure case compares the watched file against it
// afterwards.
const QByteArray OldContent("an older protocol file, which a failed save must leave alone\r\n");
// Has no line end after its last line, so opening its encoding gives Text plus CR LF in the
// working file.
const QByteArray Text("Weld 1\r\n\f\r\nWeld 2 \xe4\xb5\xb0");

// Whether this process can still create files in a directory that forbids it.
bool permissionsBind(const QString &dir)
{
    // If the probe can be created, it is removed at once and false is returned: a user such as
    // root ignores the directory's mode, and the caller skips the test.
    QFile probe(dir + QStringLiteral("/probe"));
    const bool created = probe.open(QIODevice::WriteOnly);
    if (created)
        probe.remove();
    return !created;
}
} // namespace

class tst_ProtocolFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void completedName_data();
    void completedName();
    void saveWritesTheLinesThroughTheWorkingFile();
    void emptyTextGivesAnEmptyFile();
    void openFillsTheWorkingFile();
    void openThenSaveGivesTheSameBytes();
    void saveIntoADeviceOrFifoKeepsIt_data();
    void saveIntoADeviceOrFifoKeepsIt();
    void failedSaveLeavesTheOldFile_data();
    void failedSaveLeavesTheOldFile();
    void workingFileAsTargetIsRefused();
    void failedOpen_data();
    void failedOpen();
    void textFileOpensAsItsOwnText_data();
    void textFileOpensAsItsOwnText();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Recreated in each init; replacing it destroys the previous QTemporaryDir, which removes that
    // directory with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ProtocolFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The working file lies outside m_dir and survives between tests, so both forms are removed:
    // the directory one test makes and the file others write.
    QDir(WorkingFile()).removeRecursively();
    QFile::remove(WorkingFile());
}

void tst_ProtocolFile::completedName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    // The extension is appended unless the name already ends in it, in any letter case; another
    // extension such as .txt is kept and .qvl is added after it.
    QTest::newRow("report") << "/p/report"
                            << "/p/report.qvl";
    QTest::newRow("report.txt") << "/p/report.txt"
                                << "/p/report.txt.qvl";
    QTest::newRow("REPORT.QVL") << "/p/REPORT.QVL"
                                << "/p/REPORT.QVL";
    QTest::newRow("report.qvl") << "/p/report.qvl"
                                << "/p/report.qvl";
    QTest::newRow("report.Qvl") << "/p/report.Qvl"
                                << "/p/report.Qvl";
    // A name shorter than the extension still gets it appended and is not mistaken for a match.
    QTest::newRow("shorter than the extension") << "qv"
                                                << "qv.qvl";
}

void tst_ProtocolFile::completedName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QCOMPARE(ProtocolFile::completedName(chosen), saved);
}

void tst_ProtocolFile::saveWritesTheLinesThroughTheWorkingFile()
{
    const QString target = path(QStringLiteral("a.qvl"));
    // The target already exists, so the save must replace its content.
    put(target, OldContent);
    const ProtocolFileResult result = ProtocolFile::save(Text, target);
    QVERIFY(result.ok());
    QCOMPARE(contentOf(target), ProtocolFormat::encode(Text).bytes);
    // The working file keeps the plain text, not the encoded bytes.
    QCOMPARE(contentOf(WorkingFile()), Text);
    // Nothing else is left in the directory, such as a temporary file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList { QStringLiteral("a.qvl") });
}

void tst_ProtocolFile::emptyTextGivesAnEmptyFile()
{
    const QString target = path(QStringLiteral("empty.qvl"));
    // Even an empty text must create the target, with size 0.
    QVERIFY(ProtocolFile::save(QByteArray(), target).ok());
    QVERIFY(QFileInfo::exists(target));
    QCOMPARE(QFileInfo(target).size(), 0);
}

void tst_ProtocolFile::openFillsTheWorkingFile()
{
    // Pre-filled so that open must replace this text, not append to it.
    put(WorkingFile(), "text of an earlier command that must not survive");
    const QString source = path(QStringLiteral("in.qvl"));
    put(source, ProtocolFormat::encode(Text).bytes);
    QVERIFY(ProtocolFile::open(source).ok());
    QCOMPARE(contentOf(WorkingFile()), Text + "\r\n");
}

void tst_ProtocolFile::openThenSaveGivesTheSameBytes()
{
    const QString source = path(QStringLiteral("in.qvl"));
    // Adds an empty line and a last line with no line end, so the round trip shows that neither is
    // lost or added.
    const QByteArray stored = ProtocolFormat::encode(Text + "\r\n\r\nend").bytes;
    put(source, stored);
    QVERIFY(ProtocolFile::open(source).ok());
    const QString target = path(QStringLiteral("out.qvl"));
    QVERIFY(ProtocolFile::save(contentOf(WorkingFile()), target).ok());
    QCOMPARE(contentOf(target), stored);
}

void tst_ProtocolFile::saveIntoADeviceOrFifoKeepsIt_data()
{
    QTest::addColumn<bool>("fifo"); // else a character device
    QTest::newRow("character device") << false;
    QTest::newRow("FIFO with a reader") << true;
}

// A user may pick such a name in the Save dialog; the node must survive.
void tst_ProtocolFile::saveIntoADeviceOrFifoKeepsIt()
{
    QFETCH(bool, fifo);
    const QString target = path(QStringLiteral("node.qvl"));
    // Opening a FIFO for writing blocks until some process reads it; FifoReader is that reader and
    // collects the bytes.
    std::unique_ptr<FifoReader> reader;
    if (fifo) {
        ORLO_SKIP_WITHOUT_FIFOS();
        QVERIFY(makeFifo(target));
        reader = std::make_unique<FifoReader>(target);
    } else if (makeNullDeviceNode(target).isEmpty()) {
        QSKIP("this process may not make device nodes");
    }
    QVERIFY(ProtocolFile::save(Text, target).ok());
    // The node keeps its file type, so save wrote into it rather than replacing it with a regular
    // file.
    QCOMPARE(fileTypeOf(target), fifo ? S_IFIFO : S_IFCHR);
    // QDir::System is needed to list FIFOs and device files at all; the single entry also shows
    // that no temporary file was left behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
        QStringList { QStringLiteral("node.qvl") });
    if (reader)
        QCOMPARE(reader->received(), ProtocolFormat::encode(Text).bytes);
}

// Each value names one way a save is made to fail; the data rows pair it with the status save must
// return.
enum class Breakage {
    MissingDirectory,
    InsideARegularFile,
    ReadOnlyFile,
    ReadOnlyDirectory,
    UnstorableLine,
    WorkingFileIsADirectory
};
Q_DECLARE_METATYPE(Breakage)

void tst_ProtocolFile::failedSaveLeavesTheOldFile_data()
{
    using Status = ProtocolFileResult::Status;
    QTest::addColumn<Breakage>("breakage");
    QTest::addColumn<Status>("status");
    QTest::newRow("missing directory") << Breakage::MissingDirectory << Status::TargetFailed;
    QTest::newRow("path inside a regular file") << Breakage::InsideARegularFile << Status::TargetFailed;
    QTest::newRow("read-only file") << Breakage::ReadOnlyFile << Status::TargetFailed;
    QTest::newRow("read-only directory") << Breakage::ReadOnlyDirectory << Status::TargetFailed;
    QTest::newRow("unstorable line") << Breakage::UnstorableLine << Status::Unstorable;
    QTest::newRow("working file cannot be written") << Breakage::WorkingFileIsADirectory << Status::WorkingFileFailed;
}

void tst_ProtocolFile::failedSaveLeavesTheOldFile()
{
    QFETCH(Breakage, breakage);
    QFETCH(ProtocolFileResult::Status, status);

    const QString dir = path(QStringLiteral("dir"));
    QVERIFY(QDir().mkpath(dir));
    QString target = dir + QStringLiteral("/old.qvl");
    put(target, OldContent);
    QByteArray text = Text;
    // Keeps the first path because two cases redirect target to a path that cannot be created.
    const QString watched = target;

    switch (breakage) {
    case Breakage::MissingDirectory:
        target = dir + QStringLiteral("/missing/new.qvl");
        break;
    case Breakage::InsideARegularFile:
        target = dir + QStringLiteral("/old.qvl/new.qvl");
        break;
    case Breakage::ReadOnlyFile:
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));
        // A read-only mode does not stop root, so the case would not fail and is skipped.
        if (QFileInfo(target).isWritable())
            QSKIP("this user may write read-only files (root)");
        break;
    case Breakage::ReadOnlyDirectory:
        QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (!permissionsBind(dir)) {
            // Write permission is restored before skipping so that the temporary directory can
            // still be removed.
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("this user may write into read-only directories (root)");
        }
        break;
    case Breakage::UnstorableLine:
        text += "\r\nab\xa2";
        break;
    case Breakage::WorkingFileIsADirectory:
        QVERIFY(QDir().mkpath(WorkingFile()));
        break;
    }

    const ProtocolFileResult result = ProtocolFile::save(text, target);
    // Permissions are restored before any QCOMPARE can end the test early, so cleanup can always
    // delete the directory.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(result.status, status);
    // Every failure status names a path, whether of the target or of the working file.
    QVERIFY(!result.path.isEmpty());
    if (status == ProtocolFileResult::Status::Unstorable) {
        QCOMPARE(result.position.line, 4);
        QCOMPARE(result.position.column, 3);
    } else {
        QVERIFY(!result.reason.isEmpty());
    }
    QCOMPARE(contentOf(watched), OldContent);
    // QDir::Hidden is included so that a hidden temporary file would also show up here.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("old.qvl") });
}

void tst_ProtocolFile::workingFileAsTargetIsRefused()
{
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes a shortcut on Windows, an ordinary file to the file functions; "
          "a symbolic link needs a privilege users lack");
#endif
    put(WorkingFile(), "old");
    // The link ends in .qvl, so completedName leaves its name alone and the save reaches the
    // working file through it; result.path must name the working file itself.
    const QString link = path(QStringLiteral("temp.tmp.qvl"));
    QVERIFY(QFile::link(WorkingFile(), link));
    const ProtocolFileResult result = ProtocolFile::save(Text, link);
    QCOMPARE(result.status, ProtocolFileResult::Status::TargetFailed);
    QCOMPARE(result.path, WorkingFile());
    // The working file holds the plain text, not a scrambled copy of it.
    QCOMPARE(contentOf(WorkingFile()), Text);
}

void tst_ProtocolFile::failedOpen_data()
{
    using Status = ProtocolFileResult::Status;
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("workingFileBlocked");
    QTest::addColumn<Status>("status");
    QTest::newRow("missing file") << "missing.qvl" << false << Status::SourceFailed;
    QTest::newRow("a directory") << "folder.qvl" << false << Status::SourceFailed;
    // Refused before anything is read: neither waits nor reads for ever.
    QTest::newRow("a FIFO") << "fifo.qvl" << false << Status::SourceFailed;
    // Reading through this link would never reach an end, so open must refuse it without reading.
    QTest::newRow("a link to /dev/zero") << "zero.qvl" << false << Status::SourceFailed;
    QTest::newRow("working file cannot be written") << "good.qvl" << true << Status::WorkingFileFailed;
}

void tst_ProtocolFile::failedOpen()
{
    ORLO_SKIP_WITHOUT_FIFOS();
    QFETCH(QString, name);
    QFETCH(bool, workingFileBlocked);
    QFETCH(ProtocolFileResult::Status, status);
    // Every candidate source is created for each row, and only the one in name is opened.
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder.qvl"))));
    put(path(QStringLiteral("good.qvl")), ProtocolFormat::encode(Text).bytes);
    QVERIFY(makeFifo(path(QStringLiteral("fifo.qvl"))));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path(QStringLiteral("zero.qvl"))));
    // A directory in its place makes the working file unwritable; otherwise it gets content that a
    // failed open must keep.
    if (workingFileBlocked)
        QVERIFY(QDir().mkpath(WorkingFile()));
    else
        put(WorkingFile(), "kept");

    // The test also checks that this watchdog has not fired by the time open returns, for every
    // row and not only the FIFO row.
    const FifoWatchdog watchdog(path(QStringLiteral("fifo.qvl")));
    const ProtocolFileResult result = ProtocolFile::open(path(name));
    QVERIFY(!watchdog.fired());
    QCOMPARE(result.status, status);
    QVERIFY(!result.reason.isEmpty());
    if (!workingFileBlocked)
        QCOMPARE(contentOf(WorkingFile()), QByteArray("kept"));
}

// Yes to "Open it as text?": the working file gets the file's own text in its
// own form, Windows-1252 with CR LF; a UTF-8 file is converted when it can be.
void tst_ProtocolFile::textFileOpensAsItsOwnText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("working");
    const QByteArray cp1252 = "Naht 1: 12 \xb5m, 350 \xb0"
                              "C\r\nPr\xfc"
                              "fer: J. M\xfcller\r\n";
    QTest::newRow("Windows-1252, CR LF") << cp1252 << cp1252;
    // Bare LF ends become CR LF, and the last line stays without a line end.
    QTest::newRow("line feeds") << QByteArray("Seam 1: ok\nSeam 2: ok\n\nend")
                                << QByteArray("Seam 1: ok\r\nSeam 2: ok\r\n\r\nend");
    QTest::newRow("UTF-8") << QByteArray("Naht 1: 12 \xc2\xb5m, 350 \xc2\xb0"
                                         "C\r\nPr\xc3\xbc"
                                         "fer: J. M\xc3\xbcller\n")
                           << cp1252;
    // The byte order mark is dropped, and the rest is converted like any UTF-8 text.
    QTest::newRow("UTF-8 with a byte order mark")
        << QByteArray("\xef\xbb\xbf\xc2\xb1 2 mm\r\n") << QByteArray("\xb1 2 mm\r\n");
    // A character without a Windows-1252 code: nothing is converted, nothing lost.
    QTest::newRow("UTF-8 beyond Windows-1252")
        << QByteArray("\xce\xa9 = 50 Ohm\r\n\xc2\xb5m\r\n") << QByteArray("\xce\xa9 = 50 Ohm\r\n\xc2\xb5m\r\n");
}

void tst_ProtocolFile::textFileOpensAsItsOwnText()
{
    QFETCH(QByteArray, file);
    const QString source = path(QStringLiteral("in.txt"));
    put(source, file);
    // Precondition: the file must count as plain text, so open asks the question instead of
    // treating the file as encoded.
    QVERIFY(ProtocolFormat::looksLikePlainText(file));
    int asked = 0;
    OpenQuestions questions;
    // openAsText always answers yes, and openAnyway answers yes only after over 100 calls; both
    // count into asked, so asked == 1 shows that exactly one question was asked.
    questions.openAsText = [&] { return ++asked > 0; };
    questions.openAnyway = [&] { return ++asked > 100; };
    const ProtocolFileResult result = ProtocolFile::open(source, questions);
    QVERIFY(result.ok());
    QVERIFY(result.asText);
    QCOMPARE(asked, 1);
    QTEST(contentOf(WorkingFile()), "working");
    // Opening as text must not write to the source file.
    QCOMPARE(contentOf(source), file);
}

ORLO_TEST_GUILESS_MAIN(tst_ProtocolFile)
#include "tst_protocolfile.moc"
