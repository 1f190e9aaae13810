#include "common/testenv.h"
#include "documents/workingfile.h"
#include "download/lineassembler.h"

#include <QBuffer>
#include <QtTest>

namespace {
// One transfer of the given bytes, as the working file receives it; with
// the number of lines the assembler says it wrote.
QByteArray assemble(const QByteArray &bytes, qint64 *linesWritten = nullptr)
{
    QByteArray file;
    QBuffer device(&file);
    device.open(QIODevice::WriteOnly);
    LineWriter writer(device);
    LineAssembler assembler(writer);
    assembler.start();
    for (char byte : bytes)
        assembler.feed(quint8(byte));
    assembler.finish();
    if (linesWritten)
        *linesWritten = assembler.linesWritten();
    return file;
}

qint64 linesRead(QByteArrayView file)
{
    qint64 lines = 0;
    for (LineReader reader(file); !reader.atEnd(); reader.readLine())
        ++lines;
    return lines;
}
} // namespace

class tst_LineAssembler : public QObject
{
    Q_OBJECT
private slots:
    void workingFile_data();
    void workingFile();
    void endedLinesAreWrittenAtOnce();
    void everyByteValue();
};

void tst_LineAssembler::workingFile_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("file");

    // Every transfer starts with CR LF in the line buffer: the file begins with an empty line.
    QTest::newRow("CR LF") << QByteArray("A\r\nB\r\n") << QByteArray("\r\nA\r\nB\r\n");
    QTest::newRow("LF CR") << QByteArray("A\n\rB\n\r") << QByteArray("\r\nA\r\nB\r\n");
    QTest::newRow("lone CR") << QByteArray("A\rB\r") << QByteArray("\r\nA\r\nB\r\n");
    QTest::newRow("lone LF") << QByteArray("A\nB\n") << QByteArray("\r\nA\r\nB\r\n");
    QTest::newRow("CR CR") << QByteArray("A\r\rB\r") << QByteArray("\r\nA\r\n\r\nB\r\n");
    QTest::newRow("LF LF") << QByteArray("A\n\nB\n") << QByteArray("\r\nA\r\n\r\nB\r\n");
    QTest::newRow("LF CR LF") << QByteArray("A\n\r\nB\n") << QByteArray("\r\nA\r\n\r\nB\r\n");
    QTest::newRow("CR LF CR") << QByteArray("A\r\n\rB\r") << QByteArray("\r\nA\r\n\r\nB\r\n");
    QTest::newRow("CR, dropped byte, LF") << QByteArray("A\r\x01\nB\r") << QByteArray("\r\nA\r\n\r\nB\r\n");
    QTest::newRow("CR, 255, LF") << QByteArray("A\r\xff\nB\r") << QByteArray("\r\nA\r\n\r\nB\r\n");
    QTest::newRow("only a CR") << QByteArray("\r") << QByteArray("\r\n\r\n");

    // Octal escapes: \014 FF, \017 SI, \033 ESC, \377 255.
    QTest::newRow("FF mid-line") << QByteArray("A\014B\r\n") << QByteArray("\r\nA\r\n\014\r\nB\r\n");
    QTest::newRow("FF after a line end") << QByteArray("A\r\n\014B\r\n") << QByteArray("\r\nA\r\n\r\n\014\r\nB\r\n");
    QTest::newRow("FF first") << QByteArray("\014B\r\n") << QByteArray("\r\n\r\n\014\r\nB\r\n");
    QTest::newRow("FF then LF: plain again") << QByteArray("A\014\nB\n") << QByteArray("\r\nA\r\n\014\r\n\r\nB\r\n");
    QTest::newRow("CR FF LF") << QByteArray("A\r\014\n") << QByteArray("\r\nA\r\n\r\n\014\r\n\r\n");
    QTest::newRow("SI writes a form feed") << QByteArray("A\017B\r\n") << QByteArray("\r\nA\r\n\014\r\nB\r\n");

    QTest::newRow("TAB ESC 255 NUL dropped") << QByteArray("A\tB\033C\377D\0E\r\n", 11) << QByteArray("\r\nABCDE\r\n");
    QTest::newRow("DEL and 128-254 kept")
        << QByteArray("\177\200\244\376\r\n") << QByteArray("\r\n\177\200\244\376\r\n");
    QTest::newRow("double quote kept") << QByteArray("\"x\"\r\n") << QByteArray("\r\n\"x\"\r\n");
    QTest::newRow("first byte 255") << QByteArray("\377A\r\n") << QByteArray("\r\nA\r\n");
    QTest::newRow("only 255") << QByteArray("\xff") << QByteArray();

    // The last line, when the line falls silent before its end, is kept.
    QTest::newRow("unended last line") << QByteArray("A\r\nB") << QByteArray("\r\nA\r\nB\r\n");
    QTest::newRow("unended only line") << QByteArray("A") << QByteArray("\r\nA\r\n");
    QTest::newRow("unended after CR") << QByteArray("A\rB") << QByteArray("\r\nA\r\nB\r\n");
}

void tst_LineAssembler::workingFile()
{
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, file);
    qint64 linesWritten = -1;
    QCOMPARE(assemble(received, &linesWritten), file);
    // The count shown while receiving is the count the file will hold.
    QCOMPARE(linesWritten, linesRead(file));
}

void tst_LineAssembler::endedLinesAreWrittenAtOnce()
{
    QByteArray file;
    QBuffer device(&file);
    device.open(QIODevice::WriteOnly);
    LineWriter writer(device);
    LineAssembler assembler(writer);
    assembler.start();
    QCOMPARE(assembler.lineBuffer().toByteArray(), QByteArray("\r\n"));
    QCOMPARE(assembler.linesWritten(), 0);
    for (char byte : QByteArrayView("A\r\nBC"))
        assembler.feed(quint8(byte));
    QCOMPARE(file, QByteArray("\r\nA\r\n"));
    QCOMPARE(assembler.linesWritten(), 2);
    QCOMPARE(assembler.lineBuffer().toByteArray(), QByteArray("BC"));
    assembler.finish();
    QCOMPARE(file, QByteArray("\r\nA\r\nBC\r\n"));
    QCOMPARE(assembler.linesWritten(), 3);
    QVERIFY(assembler.lineBuffer().isEmpty());
    // A second transfer counts from nothing again.
    assembler.start();
    assembler.feed('\f');
    QCOMPARE(assembler.linesWritten(), 3);
}

void tst_LineAssembler::everyByteValue()
{
    // Text bytes keep their value; no other byte below 32 reaches the file.
    QByteArray all;
    for (int value = 0; value < 256; ++value)
        all.append(char(value));
    QByteArray expected;
    expected += "\r\n\r\n"; // LF (10) ends the first line, CR LF alone
    expected += "\r\n\x0c\r\n"; // FF (12): an empty line and a page break
    expected += "\r\n"; // CR (13): plain after FF, so it ends an empty line
    expected += "\r\n\x0c\r\n"; // SI (15)
    for (int value = 32; value < 255; ++value)
        expected.append(char(value));
    expected.append("\r\n");
    QCOMPARE(assemble(all), expected);
}

ORLO_TEST_GUILESS_MAIN(tst_LineAssembler)
#include "tst_lineassembler.moc"
