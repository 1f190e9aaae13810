/*
 * Drives printThroughWorkingFile against a FakeSurface that records calls and lines, so no printer
 * is needed. Each case prints to a target named Laser with a callback returning H, then checks the
 * outcome and detail, the bytes left in the working file, and what reached the surface. Cases
 * cover line ends, unencodable characters, an unwritable working file, failing begin or end, and
 * cancelling between pages.
 */
#include "base/appstate.h"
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
    // The <missing> marker makes a failed comparison show that the file could not be read, rather
    // than showing an empty array.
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
    void progressAndCancel_data();
    void progressAndCancel();
};

void tst_PrintJob::cleanup()
{
    // A case may leave a directory in place of the working file; rmdir removes only that empty
    // directory and remove only a plain file, so calling both covers either case.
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
    // The CJK character has no single-byte code and becomes ?, while € is stored as one byte and
    // comes back as € on the surface.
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
        // Longer than any expected content, so the comparison proves the print truncates the file
        // rather than writing over its start.
        old.write("an earlier, longer content\r\n");
    }

    QCOMPARE(print(surface, text).outcome, PrintJobResult::Printed);
    QCOMPARE(workingFileBytes(), fileContent);
    // The first two lines the surface received are skipped; the body starts at the third.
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
    // End always fails here, so a surface that cannot begin gives NotStarted, one that can begin
    // gives Failed, and both carry the surface's failure text.
    surface.canEnd = false;
    const PrintJobResult result = print(surface, QStringLiteral("text"));
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.detail, QStringLiteral("fake failure"));
}

void tst_PrintJob::progressAndCancel_data()
{
    QTest::addColumn<int>("cancelAt"); // pages done when the user cancels; -1 never
    QTest::addColumn<int>("pagesMade");
    QTest::addColumn<int>("outcome");
    QTest::newRow("never cancelled: every page") << -1 << 4 << int(PrintJobResult::Printed);
    QTest::newRow("cancelled after two pages") << 2 << 2 << int(PrintJobResult::Cancelled);
    QTest::newRow("cancelled after the first page") << 1 << 1 << int(PrintJobResult::Cancelled);
}

void tst_PrintJob::progressAndCancel()
{
    QFETCH(int, cancelAt);
    QFETCH(int, pagesMade);
    QFETCH(int, outcome);
    FakeSurface surface;
    QString text;
    for (int page = 1; page <= 4; ++page)
        text += QStringLiteral("page %1\r\n\f\r\n").arg(page);
    QList<std::pair<qsizetype, qsizetype>> told;
    const PrintJobResult result = printThroughWorkingFile(
        surface, PrintTarget { QStringLiteral("Laser"), {} }, text, [] { return QStringLiteral("H"); },
        [&](qsizetype done, qsizetype total) {
            told.append({ done, total });
            // Returning false when done equals cancelAt cancels; -1 never matches, so that run
            // goes to the end.
            return done != cancelAt;
        });
    QCOMPARE(int(result.outcome), outcome);
    // The page count is one more than the page calls, because the first page needs none.
    QCOMPARE(surface.calls.count(QStringLiteral("page")) + 1, pagesMade);
    QCOMPARE(surface.calls.last(), QStringLiteral("end")); // the document is ended all the same
    QVERIFY(!surface.lines().contains(QStringLiteral("page %1").arg(pagesMade + 1)));
    QCOMPARE(told.first(), (std::pair<qsizetype, qsizetype> { 1, 4 }));
    // Progress is told after every page but the last, so a full run of 4 pages tells 3 times and a
    // run cancelled after page n tells n times.
    QCOMPARE(told.size(), cancelAt < 0 ? 3 : cancelAt);
}

ORLO_TEST_GUILESS_MAIN(tst_PrintJob)
#include "tst_printjob.moc"
