#include "archive/downloadlog.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "faults/filesizelimit.h"
#include "faults/readonlyguard.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

namespace {
DownloadLogEntry entry(const QString &port = QStringLiteral("COM1"))
{
    // 14:05:33 at UTC+01:00, as a local time in Central Europe would be.
    const QDateTime end(QDate(2026, 12, 13), QTime(14, 5, 33), QTimeZone(3600));
    return { end, port, QStringLiteral("19200,N,8,1"), LoggedOutcome::Completed, 1234, 56,
        QStringLiteral("2026-12-13_14-05-33_COM1.qvl") };
}

const QByteArray Header = "time,port,parameters,outcome,bytes received,lines,archive file\r\n";
const QByteArray Line
    = "2026-12-13T14:05:33+01:00,COM1,\"19200,N,8,1\",completed,1234,56,2026-12-13_14-05-33_COM1.qvl\r\n";
} // namespace

class tst_DownloadLog : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void fieldsQuotedWhereNeeded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "COM1" << "COM1";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("comma") << "19200,N,8,1" << "\"19200,N,8,1\"";
        QTest::newRow("quote doubled") << "a \"b\"" << "\"a \"\"b\"\"\"";
        QTest::newRow("line break") << "a\r\nb" << "\"a\r\nb\"";
        QTest::newRow("leading blank") << " 19200,N,8,1" << "\" 19200,N,8,1\"";
        QTest::newRow("trailing blank") << "COM1 " << "\"COM1 \"";
    }
    void fieldsQuotedWhereNeeded()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(csvField(text), field);
    }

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
    }
    void outcomeWords()
    {
        QFETCH(int, outcome);
        QFETCH(QString, word);
        QCOMPARE(outcomeName(LoggedOutcome(outcome)), word);
    }

    void lineHoldsTimeWithOffsetAndFigures()
    {
        QCOMPARE(downloadLogLine(entry()), Line);
        // UTF-8 for a port name beyond ASCII.
        QVERIFY(downloadLogLine(entry(QString::fromUtf8("Gerät"))).contains("Ger\xc3\xa4t"));
    }

    void headerOnlyWhenNew()
    {
        QString error;
        QVERIFY2(appendToDownloadLog(m_dir->path(), entry(), &error), qPrintable(error));
        QVERIFY2(appendToDownloadLog(m_dir->path(), entry(), &error), qPrintable(error));
        QCOMPARE(contentOf(logPath()), Header + Line + Line);
    }

    void emptyFileGetsHeader()
    {
        put(logPath(), QByteArray());
        QVERIFY(appendToDownloadLog(m_dir->path(), entry()));
        QCOMPARE(contentOf(logPath()), Header + Line);
    }

    void readOnlyLogRefusedAndUnchanged()
    {
        put(logPath(), Header + Line);
        ReadOnlyGuard guard(logPath());
        QVERIFY2(guard.failure().isEmpty(), qPrintable(guard.failure()));
        QString error;
        QVERIFY(!appendToDownloadLog(m_dir->path(), entry(), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(contentOf(logPath()), Header + Line);
    }

    void noHalfLineOnFullDisk()
    {
        put(logPath(), Header + Line);
        QString error;
        {
            FileSizeLimit full(Header.size() + Line.size() + 20); // room for part of a line only
            QVERIFY(full.isActive());
            QVERIFY(!appendToDownloadLog(m_dir->path(), entry(), &error));
        }
        QVERIFY(!error.isEmpty());
        QCOMPARE(contentOf(logPath()), Header + Line);
    }

private:
    QString logPath() const { return m_dir->filePath(QString::fromLatin1(DownloadLogName)); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

ORLO_TEST_GUILESS_MAIN(tst_DownloadLog)
#include "tst_downloadlog.moc"
