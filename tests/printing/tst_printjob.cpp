#include "app/appstate.h"
#include "common/testenv.h"
#include "documents/workingfile.h"
#include "printing/fakesurface.h"
#include "printing/printjob.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
QByteArray workingFileBytes()
{
    QFile file(WorkingFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

PrintJobResult print(FakeSurface &surface, const QString &text)
{
    return printThroughWorkingFile(
        surface, PrintTarget { QStringLiteral("Laser"), {} }, text, [] { return QStringLiteral("H"); });
}
} // namespace

class tst_PrintJob : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void textGoesThroughTheWorkingFile_data();
    void textGoesThroughTheWorkingFile();
    void workingFileNotWritable();
    void printerFailures_data();
    void printerFailures();
};

void tst_PrintJob::cleanup()
{
    QDir().rmdir(WorkingFile());
    QFile::remove(WorkingFile());
}

void tst_PrintJob::textGoesThroughTheWorkingFile_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("fileContent");
    QTest::addColumn<QStringList>("body");

    QTest::newRow("whole text") << "a\r\nb" << QByteArray("a\r\nb\r\n") << QStringList { "a", "b" };
    QTest::newRow("selection form") << "\r\n\r\n\r\nsel" << QByteArray("\r\n\r\n\r\nsel\r\n")
                                    << QStringList { "", "", "", "sel" };
    QTest::newRow("character without a code prints as ?")
        << QString::fromUtf8("x\u4E2D€") << QByteArray("x?\x80\r\n") << QStringList { QString::fromUtf8("x?€") };
}

void tst_PrintJob::textGoesThroughTheWorkingFile()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, fileContent);
    QFETCH(QStringList, body);
    FakeSurface surface;
    QFile::remove(WorkingFile());
    {
        QFile old(WorkingFile());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier, longer content\r\n");
    }

    QCOMPARE(print(surface, text).outcome, PrintJobResult::Printed);
    QCOMPARE(workingFileBytes(), fileContent);
    QCOMPARE(surface.lines().mid(2), body);
}

void tst_PrintJob::workingFileNotWritable()
{
    // A directory where the working file should be: it cannot be opened for writing.
    QVERIFY(QDir().mkpath(WorkingFile()));
    FakeSurface surface;
    const PrintJobResult result = print(surface, QStringLiteral("text"));
    QCOMPARE(result.outcome, PrintJobResult::WorkingFileNotWritten);
    QVERIFY(!result.detail.isEmpty());
    QVERIFY(surface.calls.isEmpty());
}

void tst_PrintJob::printerFailures_data()
{
    QTest::addColumn<bool>("canBegin");
    QTest::addColumn<int>("outcome");

    QTest::newRow("cannot begin") << false << int(PrintJobResult::NotStarted);
    QTest::newRow("cannot end") << true << int(PrintJobResult::Failed);
}

void tst_PrintJob::printerFailures()
{
    QFETCH(bool, canBegin);
    QFETCH(int, outcome);
    FakeSurface surface;
    surface.canBegin = canBegin;
    surface.canEnd = false;
    const PrintJobResult result = print(surface, QStringLiteral("text"));
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.detail, QStringLiteral("fake failure"));
}

ORLO_TEST_GUILESS_MAIN(tst_PrintJob)
#include "tst_printjob.moc"
