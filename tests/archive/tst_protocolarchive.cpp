/*
 * Tests archiveProtocol, which stores a protocol text in a folder under a name built from an end
 * time and a port name, and returns an ArchiveResult with status, path, reason, position and hash.
 * Each test function gets a fresh temporary directory from init. Most tests end by comparing that
 * directory's complete listing, hidden entries included, so any stray or temporary file fails
 * them. The tests cover reading back through ProtocolFormat::decode, counter suffixes for taken
 * names, failures that must leave nothing behind, read-only mode with the hash, and the removal of
 * stale temporaries.
 */
#include "archive/archivename.h"
#include "archive/protocolarchive.h"
#include "common/sampleprotocols.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/protocolformat.h"
#include "faults/filesizelimit.h"
#include "faults/readonlyguard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Holds CRLF line ends, a form feed and bytes above 0x7f, so the decode round trip must keep all
// of them unchanged.
const QByteArray Text = "\r\nNaht 1 \xe4\xf6\xfc\r\n\f\r\nNaht 2\r\n";
// End time whose date and time become the leading stamp of every expected file name.
const QDateTime End(QDate(2026, 12, 13), QTime(14, 5, 33));

} // namespace

class tst_ProtocolArchive : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // QtTest calls init before each test function, so replacing the pointer deletes the
        // previous directory and its contents.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void archivedFileReadsBackAsTheText()
    {
        const ArchiveResult result = archiveProtocol(m_dir->path(), Text, End, QStringLiteral("/dev/pts/4"));
        QVERIFY2(result.ok(), qPrintable(result.reason));
        // The port name's slashes become underscores and its leading slash is dropped, so
        // "/dev/pts/4" turns into "dev_pts_4".
        QCOMPARE(result.path, m_dir->filePath("2026-12-13_14-05-33_dev_pts_4.qvl"));
        QCOMPARE(ProtocolFormat::decode(contentOf(result.path)), Text);
        QCOMPARE(files(), QStringList { "2026-12-13_14-05-33_dev_pts_4.qvl" });
    }

    void takenNamesGetACounterAndStayUntouched()
    {
        // With the plain name and "_2" taken, the first free counter is 3, and both files must
        // keep their own bytes.
        put(m_dir->filePath("2026-12-13_14-05-33_COM1.qvl"), "someone else's");
        put(m_dir->filePath("2026-12-13_14-05-33_COM1_2.qvl"), "and another");
        const ArchiveResult result = archiveProtocol(m_dir->path(), Text, End, QStringLiteral("COM1"));
        QVERIFY2(result.ok(), qPrintable(result.reason));
        QCOMPARE(QFileInfo(result.path).fileName(), QStringLiteral("2026-12-13_14-05-33_COM1_3.qvl"));
        QCOMPARE(contentOf(m_dir->filePath("2026-12-13_14-05-33_COM1.qvl")), QByteArray("someone else's"));
        QCOMPARE(contentOf(m_dir->filePath("2026-12-13_14-05-33_COM1_2.qvl")), QByteArray("and another"));
        QCOMPARE(ProtocolFormat::decode(contentOf(result.path)), Text);
    }

    void failuresLeaveNoFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("status");
        // Status is carried as an int, and the result's enum is cast to int before the compare.
        QTest::newRow("folder missing") << "missing" << int(ArchiveResult::Status::FolderMissing);
        QTest::newRow("folder read-only") << "read-only" << int(ArchiveResult::Status::WriteFailed);
        QTest::newRow("disk full") << "full" << int(ArchiveResult::Status::WriteFailed);
        QTest::newRow("line that cannot be stored") << "unstorable" << int(ArchiveResult::Status::Unstorable);
    }
    void failuresLeaveNoFile()
    {
        QFETCH(QString, fault);
        QFETCH(int, status);
        QString folder = m_dir->path();
        QByteArray text = Text;
        std::unique_ptr<ReadOnlyGuard> readOnly;
        std::unique_ptr<FileSizeLimit> full;
        // Each row sets up one fault: a subfolder that is never created, a guard that makes the
        // folder read-only, a file size limit, or a sample text that cannot be stored.
        if (fault == "missing") {
            folder = m_dir->filePath("gone");
        } else if (fault == "read-only") {
            readOnly = std::make_unique<ReadOnlyGuard>(folder);
            QVERIFY2(readOnly->failure().isEmpty(), qPrintable(readOnly->failure()));
        } else if (fault == "full") {
            full = std::make_unique<FileSizeLimit>(5);
        } else {
            text = SampleProtocols::unstorableText();
            QVERIFY(!text.isEmpty());
        }

        const ArchiveResult result = archiveProtocol(folder, text, End, QStringLiteral("COM1"));
        // The limits are lifted before the checks, so the listing below runs on an unrestricted
        // folder.
        full.reset();
        readOnly.reset();

        QCOMPARE(int(result.status), status);
        // A failed result still reports the path it was aiming for.
        QVERIFY(!result.path.isEmpty());
        if (fault == "unstorable")
            QCOMPARE(result.position, (TextPosition { 2, 2 }));
        if (fault == "full")
            QVERIFY(!result.reason.isEmpty());
        // Nothing may remain, not even a hidden temporary.
        QCOMPARE(files(), QStringList());
    }

    // Archived files are made read-only and their hash goes with the result.
    // Root may write into a read-only file all the same, so the mode bits are
    // checked, and that a second download of the same name never replaces it.
    void archivedFilesReadOnlyAndNeverReplaced()
    {
        const ArchiveResult first = archiveProtocol(m_dir->path(), Text, End, QStringLiteral("COM1"));
        QVERIFY2(first.ok(), qPrintable(first.reason));
        const QByteArray stored = contentOf(first.path);
        // The hash is the hex SHA-256 of the bytes actually on disk, not of the input text.
        QCOMPARE(first.sha256, QCryptographicHash::hash(stored, QCryptographicHash::Sha256).toHex());
        QCOMPARE(modeOf(first.path), 0444);

        // The same end time and port produce the same base name, so this call must take "_2".
        const ArchiveResult second = archiveProtocol(m_dir->path(), "other", End, QStringLiteral("COM1"));
        QVERIFY2(second.ok(), qPrintable(second.reason));
        QCOMPARE(QFileInfo(second.path).fileName(), QStringLiteral("2026-12-13_14-05-33_COM1_2.qvl"));
        QCOMPARE(modeOf(second.path), 0444);
        QCOMPARE(contentOf(first.path), stored);
        QCOMPARE(modeOf(first.path), 0444);
    }

    // What a killed writer left (archivetemporary.h) goes with the next
    // copy; a living writer's stays.
    void leftoverTemporariesRemoved()
    {
        // Running a process that exits at once yields the PID of a writer that is known to be
        // dead.
        QProcess ended;
        ended.start(QStringLiteral("true"));
        QVERIFY(ended.waitForStarted(60000));
        const qint64 endedPid = ended.processId();
        QVERIFY(ended.waitForFinished(60000));
        // The host name is passed through fileNamePart so it matches the form used in temporary
        // names.
        const QString host = fileNamePart(QSysInfo::machineHostName());
        const auto temporary = [&](const QString &computer, qint64 pid, const char *random) {
            return QStringLiteral(".archiving-%1-%2-%3").arg(computer).arg(pid).arg(QLatin1String(random));
        };
        // The dead local writer's file must go, this process's file stays, and another host's file
        // stays unless it is old.
        const QString dead = temporary(host, endedPid, "0000000a");
        const QString living = temporary(host, QCoreApplication::applicationPid(), "0000000b");
        const QString elsewhereNow = temporary(QStringLiteral("other-pc"), 1, "0000000c");
        const QString elsewhereLongAgo = temporary(QStringLiteral("other-pc"), 1, "0000000d");
        for (const QString &name : { dead, living, elsewhereNow, elsewhereLongAgo })
            put(m_dir->filePath(name), "part of a protocol");
        QFile old(m_dir->filePath(elsewhereLongAgo));
        QVERIFY(old.open(QIODevice::ReadWrite));
        // Backdating the file by two hours makes the other host's leftover count as stale, so it
        // is removed.
        QVERIFY(old.setFileTime(QDateTime::currentDateTime().addSecs(-2 * 3600), QFileDevice::FileModificationTime));
        old.close();

        const ArchiveResult result = archiveProtocol(m_dir->path(), Text, End, QStringLiteral("COM1"));
        QVERIFY2(result.ok(), qPrintable(result.reason));
        QStringList kept { living, elsewhereNow, "2026-12-13_14-05-33_COM1.qvl" };
        // Sorted to match the name order of the directory listing.
        kept.sort();
        QCOMPARE(files(), kept);
    }

private:
    static int modeOf(const QString &path)
    {
        struct stat status
        {
        };
        // Keeps only the permission and special bits, and returns -1 when stat fails.
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    }
    // QDir::Hidden is needed because temporaries start with a dot.
    QStringList files() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

ORLO_TEST_GUILESS_MAIN(tst_ProtocolArchive)
#include "tst_protocolarchive.moc"
