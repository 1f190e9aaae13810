/*
 * Checks the working-file layer: a reader that splits bytes into lines at CR or CR LF only, a
 * writer that ends each line with CR LF, form-feed page-break detection, replacing and reading the
 * whole working file with failure reasons, 1-based line and column positions in text, and a CP1252
 * round trip. The two helpers build a buffer holding every byte value and collect a reader's
 * lines, so each data row compares against an expected list. init removes the working file,
 * whether it is a file or a directory, so each test starts without one.
 */
#include "base/apppaths.h"
#include "common/testenv.h"
#include "documents/cp1252.h"
#include "documents/workingfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtTest>

using Lines = QList<QByteArray>;
Q_DECLARE_METATYPE(TextPosition)

namespace {
// The byte at index n has the value n, so index 13 holds the CR and index 10 the LF; the rows
// below rely on this when they split or cut at 13.
QByteArray allByteValues()
{
    QByteArray bytes(256, Qt::Uninitialized);
    for (int value = 0; value < 256; ++value)
        bytes[value] = char(value);
    return bytes;
}

// Reads until atEnd, so an empty input gives an empty list rather than one empty line.
Lines linesOf(QByteArrayView bytes)
{
    Lines lines;
    LineReader reader(bytes);
    while (!reader.atEnd())
        lines << reader.readLine().toByteArray();
    return lines;
}
} // namespace

class tst_WorkingFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void pathLiesInTheWorkingDirectory();
    void readLines_data();
    void readLines();
    void writtenLinesReadBack();
    void writerReportsARefusedWrite();
    void pageBreakLines_data();
    void pageBreakLines();
    void replaceAndReadTheWholeFile();
    void unwritableWorkingFileIsReported();
    void textPositions_data();
    void textPositions();
    void cp1252KeepsEveryByte();
    void cp1252FindsCharactersWithoutCode();
};

// The directory is removed as well because unwritableWorkingFileIsReported leaves one at the
// working file's path, and QFile::remove does not delete directories.
void tst_WorkingFile::init()
{
    QFile::remove(WorkingFile());
    QDir(WorkingFile()).removeRecursively();
}

void tst_WorkingFile::pathLiesInTheWorkingDirectory()
{
    QCOMPARE(WorkingFile(), AppPaths::workingDir() + QStringLiteral("/temp.tmp"));
    QCOMPARE(AppPaths::workingDir(), TestEnvironment::root() + QStringLiteral("/work"));
}

void tst_WorkingFile::readLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Lines>("lines");

    // CR is byte 13, so the first line is bytes 0 to 12 (the LF at 10 and the form feed at 12 stay
    // inside it) and the second is bytes 14 to 255, which ends without a line end.
    QByteArray lowHalf = allByteValues().left(13);
    QByteArray highHalf = allByteValues().mid(14);
    QTest::newRow("empty file") << QByteArray() << Lines {};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << Lines { "a", "b" };
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << Lines { "a", "b" };
    QTest::newRow("last line without end") << QByteArray("a\r\nb") << Lines { "a", "b" };
    QTest::newRow("only a line end") << QByteArray("\r\n") << Lines { "" };
    QTest::newRow("two trailing line ends") << QByteArray("a\r\n\r\n") << Lines { "a", "" };
    // Only a CR starts a line end; one LF right after it is swallowed with it, but a second LF
    // belongs to the next line.
    QTest::newRow("LF alone is no line end") << QByteArray("a\nb\r\n\nc") << Lines { "a\nb", "\nc" };
    QTest::newRow("form feed inside a line") << QByteArray("x\fy\r\n\f") << Lines { "x\fy", "\f" };
    QTest::newRow("all 256 byte values") << allByteValues() << Lines { lowHalf, highHalf };
}

void tst_WorkingFile::readLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Lines, lines);
    QCOMPARE(linesOf(bytes), lines);
}

void tst_WorkingFile::writtenLinesReadBack()
{
    QByteArray everythingButCr = allByteValues();
    // remove(pos, len) takes '\r' as position 13, and allByteValues holds the CR there, so exactly
    // that one byte goes.
    everythingButCr.remove('\r', 1);
    // The long line keeps its LF and the form-feed line stays whole, since only a CR ends a line
    // on reading.
    const Lines lines { "first", "", everythingButCr, "\f", "last" };

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    LineWriter writer(buffer);
    for (const QByteArray &line : lines)
        QVERIFY(writer.writeLine(line));
    QVERIFY(writer.ok());
    // Every line, the empty one included, gets its own CR LF.
    QVERIFY(buffer.data().startsWith("first\r\n\r\n"));
    QVERIFY(buffer.data().endsWith("\f\r\nlast\r\n"));
    QCOMPARE(linesOf(buffer.data()), lines);
}

void tst_WorkingFile::writerReportsARefusedWrite()
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadOnly);
    LineWriter writer(buffer);
    // The pattern covers either wording of the device warning; ignoreMessage also fails the test
    // if no such warning appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*not open.*|.*ReadOnly.*"));
    QVERIFY(!writer.writeLine("a"));
    // One refused write leaves the writer reporting failure afterwards.
    QVERIFY(!writer.ok());
}

void tst_WorkingFile::pageBreakLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("pageBreak");
    QTest::newRow("form feed alone") << QByteArray("\f") << true;
    QTest::newRow("form feed between text") << QByteArray("end\fstart") << true;
    QTest::newRow("form feed at the end") << QByteArray("end\f") << true;
    QTest::newRow("plain text") << QByteArray("Weld 12") << false;
    QTest::newRow("empty") << QByteArray() << false;
    // Only the form feed marks a page break; its neighbouring control codes do not.
    QTest::newRow("other control codes") << QByteArray("\x0b\x0e\x0f") << false;
}

void tst_WorkingFile::pageBreakLines()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, pageBreak);
    QCOMPARE(isPageBreakLine(line), pageBreak);
}

void tst_WorkingFile::replaceAndReadTheWholeFile()
{
    // What an earlier run left is gone after the first write.
    QVERIFY(writeWorkingFile("a long text from an earlier run\r\n"));
    // A shorter write truncates, so none of the earlier text survives behind "new".
    QVERIFY(writeWorkingFile("new"));
    // value_or("?") turns a failed read into a visible mismatch instead of an empty array.
    QCOMPARE(readWorkingFile().value_or("?"), QByteArray("new"));
    QVERIFY(writeWorkingFile(allByteValues()));
    QCOMPARE(readWorkingFile().value_or("?"), allByteValues());
    QVERIFY(writeWorkingFile(QByteArray()));
    // An empty write still leaves a file, of size 0.
    QCOMPARE(QFileInfo(WorkingFile()).size(), 0);
    QCOMPARE(readWorkingFile().value_or("?"), QByteArray());
}

void tst_WorkingFile::unwritableWorkingFileIsReported()
{
    QString reason;
    // init removed the file, so the read must fail and say why.
    QVERIFY(!readWorkingFile(&reason));
    QVERIFY(!reason.isEmpty());

    // A directory in its place cannot be written, not even by root.
    QVERIFY(QDir().mkpath(WorkingFile()));
    reason.clear();
    QVERIFY(!writeWorkingFile("text", &reason));
    QVERIFY(!reason.isEmpty());
}

void tst_WorkingFile::textPositions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("index");
    QTest::addColumn<TextPosition>("position");
    QTest::newRow("first character") << QStringLiteral("abc") << qsizetype(0) << TextPosition { 1, 1 };
    QTest::newRow("third character") << QStringLiteral("abc") << qsizetype(2) << TextPosition { 1, 3 };
    QTest::newRow("after CR LF") << QStringLiteral("ab\r\ncd") << qsizetype(5) << TextPosition { 2, 2 };
    QTest::newRow("after a lone CR") << QStringLiteral("ab\rcd") << qsizetype(3) << TextPosition { 2, 1 };
    QTest::newRow("after an empty line") << QStringLiteral("a\r\n\r\nxy") << qsizetype(6) << TextPosition { 3, 2 };
}

void tst_WorkingFile::textPositions()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, index);
    QFETCH(TextPosition, position);
    QCOMPARE(textPositionAt(text, index), position);
}

void tst_WorkingFile::cp1252KeepsEveryByte()
{
    const QString text = fromCp1252(allByteValues());
    // Each byte becomes exactly one character.
    QCOMPARE(text.size(), 256);
    QCOMPARE(text[0x80], QChar(0x20AC)); // euro sign
    QCOMPARE(text[0xE4], QChar(0xE4)); // a umlaut
    // These bytes have no CP1252 character and map to the code point of the same value, which lets
    // the round trip below give back all 256 bytes.
    for (const int undefined : { 0x81, 0x8D, 0x8F, 0x90, 0x9D })
        QCOMPARE(text[undefined], QChar(undefined));
    const Cp1252Encoding back = toCp1252(text);
    // An empty optional means every character had a byte.
    QVERIFY(!back.firstUnencodable);
    QCOMPARE(back.bytes, allByteValues());
}

void tst_WorkingFile::cp1252FindsCharactersWithoutCode()
{
    const Cp1252Encoding encoded = toCp1252(QStringLiteral("Naht Ω 3"));
    // Indices count characters from 0: "Naht " fills 0 to 4, so the Ω at 5 is the first with no
    // byte.
    QCOMPARE(encoded.firstUnencodable, std::optional<qsizetype>(5));
}

ORLO_TEST_GUILESS_MAIN(tst_WorkingFile)
#include "tst_workingfile.moc"
