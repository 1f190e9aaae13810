// What the user is told when archiving goes wrong, and what is still kept.
#include "archive/archivesettings.h"
#include "archive/downloadrecord.h"
#include "base/appstate.h"
#include "common/sampleprotocols.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/protocolformat.h"
#include "documents/workingfile.h"
#include "i18n/stringtable.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A local time with no zone given; a cancelled download reports 0 bytes received, any other
// outcome 9.
FinishedDownload download(LoggedOutcome outcome)
{
    return { QDateTime(QDate(2026, 12, 13), QTime(14, 5, 33)), QStringLiteral("COM1"), QStringLiteral("19200,N,8,1"),
        outcome, outcome == LoggedOutcome::Cancelled ? 0 : 9 };
}
} // namespace

class tst_DownloadRecord : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        resetAppState();
        // Messages are compared through ResText, so the language is fixed for each test.
        appState().LangOffset = OffsetItalian;
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        setArchiveFolder(m_dir->path());
        // Each test starts with an archive folder set and a working file that the log counts as 2
        // lines.
        QVERIFY(writeWorkingFile("\r\nNaht 1\r\n"));
    }

    void archivingOffDoesNothing()
    {
        // A folder given as blanks only means archiving is off: no message and no file, not even
        // the log.
        setArchiveFolder(QStringLiteral("   "));
        QCOMPARE(keepDownloadRecord(download(LoggedOutcome::Completed)), QString());
        QCOMPARE(files(), QStringList());
    }

    void missingFolder_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("textInView");
        QTest::newRow("completed") << int(LoggedOutcome::Completed) << true;
        QTest::newRow("cancelled") << int(LoggedOutcome::Cancelled) << false;
    }
    void missingFolder()
    {
        QFETCH(int, outcome);
        QFETCH(bool, textInView);
        // This folder does not exist, and the call must not create it.
        const QString gone = m_dir->filePath(QStringLiteral("gone"));
        setArchiveFolder(gone);
        QString expected = ResText(1160).arg(QDir::toNativeSeparators(gone));
        // A completed download adds a second text to the message; a cancelled one does not.
        if (textInView)
            expected += QStringLiteral("\r\n") + ResText(1161);
        QCOMPARE(keepDownloadRecord(download(LoggedOutcome(outcome))), expected);
        QVERIFY(!QFileInfo::exists(gone));
    }

    void workingFileFailed_data()
    {
        QTest::addColumn<qint64>("bytesReceived");
        QTest::addColumn<bool>("archived");
        QTest::newRow("failed part way: what was written is kept") << qint64(9) << true;
        QTest::newRow("never created: nothing arrived") << qint64(0) << false;
    }
    void workingFileFailed()
    {
        QFETCH(qint64, bytesReceived);
        QFETCH(bool, archived);
        FinishedDownload failed = download(LoggedOutcome::WorkingFileFailed);
        failed.bytesReceived = bytesReceived;

        QCOMPARE(keepDownloadRecord(failed), QString());

        const QString name = QStringLiteral("2026-12-13_14-05-33_COM1.qvl");
        // With bytes received, the working file's content is archived; with none, only the log is
        // written.
        QCOMPARE(files(), (archived ? QStringList { name, "downloads.csv" } : QStringList { "downloads.csv" }));
        if (archived)
            QCOMPARE(ProtocolFormat::decode(contentOf(m_dir->filePath(name))), QByteArray("\r\nNaht 1\r\n"));
        const QByteArray logged
            = archived ? ",working file failed,9,2," + name.toUtf8() : QByteArray(",working file failed,0,0,");
        QVERIFY2(lastLoggedLine().endsWith(logged), logged.constData());
        // The file's hash, or an empty field where no file was written.
        QCOMPARE(lastLoggedHash(), archived ? sha256Of(contentOf(m_dir->filePath(name))) : QByteArray());
    }

    void unstorableLineStillLogged()
    {
        // Text that the archive format cannot store: no archive file is made, yet the download is
        // still logged with an empty file name.
        const QByteArray text = SampleProtocols::unstorableText();
        QVERIFY(!text.isEmpty());
        QVERIFY(writeWorkingFile(text));
        QCOMPARE(keepDownloadRecord(download(LoggedOutcome::Completed)),
            ResText(1157).arg(2).arg(2) + QStringLiteral("\r\n\r\n") + ResText(1161));
        QCOMPARE(files(), QStringList { "downloads.csv" });
        QVERIFY(lastLoggedLine().endsWith(",completed,9,2,"));
    }

    void workingFileGone()
    {
        // Without a working file, the message begins with its path and the log records 0 lines.
        QVERIFY(QFile::remove(WorkingFile()));
        const QString message = keepDownloadRecord(download(LoggedOutcome::Broken));
        QVERIFY2(message.startsWith(ResText(1156).arg(QDir::toNativeSeparators(WorkingFile()))), qPrintable(message));
        QVERIFY(lastLoggedLine().endsWith(",broken line,9,0,"));
    }

private:
    // Hidden too: Wine keeps the hidden mark it gives a file named with a
    // leading dot (the archive's temporary) after the rename.
    QStringList files() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden); }
    // The log's last line without its two last fields, the file's hash and the chain value.
    QByteArray lastLoggedLine() const { return lastLine().first(hashAt() - 1); }
    QByteArray lastLoggedHash() const
    {
        const QByteArray line = lastLine();
        // The field between the second-last and the last comma is the hash, empty when no file was
        // written.
        return line.mid(hashAt(), line.lastIndexOf(',') - hashAt());
    }
    qsizetype hashAt() const
    {
        const QByteArray line = lastLine();
        // Searching back from just before the last comma finds the comma ahead of the hash; the +
        // 1 steps past it.
        return line.lastIndexOf(',', line.lastIndexOf(',') - 1) + 1;
    }
    QByteArray lastLine() const
    {
        const QList<QByteArray> lines = contentOf(m_dir->filePath("downloads.csv")).split('\n');
        // The log ends with a line end, so the second-last piece is the last line, and chopped(1)
        // drops its CR; with no complete line the result is empty.
        return lines.size() < 2 ? QByteArray() : lines[lines.size() - 2].chopped(1);
    }
    static QByteArray sha256Of(const QByteArray &bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

ORLO_TEST_GUILESS_MAIN(tst_DownloadRecord)
#include "tst_downloadrecord.moc"
