// The block-by-block converter gives the very bytes of the whole-file
// conversion, wherever the blocks cut the lines.
#include "common/testenv.h"
#include "documents/protocolconverter.h"
#include "documents/protocolformat.h"

#include <QBuffer>
#include <QTemporaryFile>
#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
using Direction = ProtocolConverter::Direction;
using Status = ProtocolConverter::Outcome::Status;

// Holds both the status a converter run reports and the bytes it wrote, so one call can check
// each.
struct Converted
{
    ProtocolConverter::Outcome outcome;
    QByteArray bytes;
};

// Reads the input from an in-memory read-only buffer and writes into a temporary file. If that
// file cannot be opened, it returns a WriteFailed outcome with no bytes, so the caller's ok()
// check fails.
Converted convert(Direction direction, const QByteArray &input, qsizetype blockSize)
{
    QBuffer in;
    in.setData(input);
    in.open(QIODevice::ReadOnly);
    QTemporaryFile out;
    if (!out.open())
        return { { Status::WriteFailed, QStringLiteral("no temporary file"), {} }, {} };
    // blockSize is the only thing the tests vary; whatever the size, the bytes must be the same.
    Converted result { ProtocolConverter(direction, blockSize).convert(in, out), {} };
    // After writing, the position is at the end, so without the rewind readAll would return
    // nothing.
    out.seek(0);
    result.bytes = out.readAll();
    return result;
}

// A text that keeps every kind of line end and page break away from the
// start, so that small blocks cut through all of them.
QByteArray mixedText()
{
    QByteArray text;
    // The line end cycles with n % 3: n = 0 gives CR LF, n = 1 a lone CR, n = 2 CR LF, FF, CR LF.
    // For n = 0, 7, 14, 21, 28 and 35, six times in all, a page break inside a line and an empty
    // line follow.
    for (int n = 0; n < 40; ++n) {
        text += "Naht " + QByteArray::number(n) + " \xe4\xf6\xfc \xb5m";
        text += n % 3 == 0 ? "\r\n" : n % 3 == 1 ? "\r" : "\r\n\f\r\n";
        if (n % 7 == 0)
            text += "x\fy\r\n\r\n";
    }
    return text;
}
} // namespace

class tst_ProtocolConverter : public QObject
{
    Q_OBJECT
private slots:
    void sameBytesAsTheWholeFile_data();
    void sameBytesAsTheWholeFile();
    void unstorableCharacterCountedInTheWholeFile_data();
    void unstorableCharacterCountedInTheWholeFile();
    void refusedWrite();
};

void tst_ProtocolConverter::sameBytesAsTheWholeFile_data()
{
    QTest::addColumn<QByteArray>("text");
    const QByteArray mixed = mixedText();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a lone CR") << QByteArray("\r");
    QTest::newRow("a lone LF") << QByteArray("\n");
    QTest::newRow("CR, then CR LF") << QByteArray("a\r\r\nb\n\rc");
    QTest::newRow("last line without line end") << QByteArray("line 1\r\nline 2");
    QTest::newRow("page breaks") << QByteArray("A\r\n\f\r\nB\r\nx\fy\r\n\r\n");
    QTest::newRow("mixed lines") << mixed;
    QTest::newRow("mixed lines without the last line end") << mixed + "end";
    QTest::newRow("one long line") << QByteArray(5000, 'x') + "\r\n" + QByteArray(3000, 'y');
    QTest::newRow("every byte value") << [] {
        QByteArray all;
        for (int c = 0; c < 256; ++c)
            all += char(c);
        return all + all;
    }();
}

void tst_ProtocolConverter::sameBytesAsTheWholeFile()
{
    QFETCH(QByteArray, text);
    const ProtocolEncoding whole = ProtocolFormat::encode(text);
    // A block of 1 splits every CR LF pair; 2, 3 and 7 cut at shifting offsets; 1 << 20 holds each
    // input whole, so both extremes must match the whole-file result.
    for (const qsizetype block : { 1, 2, 3, 7, 64, 1 << 20 }) {
        const QByteArray label = "block of " + QByteArray::number(block);
        // Decoding is checked for every input, even those whose encoding is refused.
        const Converted decoded = convert(Direction::Decode, text, block);
        QVERIFY2(decoded.outcome.ok(), label);
        QVERIFY2(decoded.bytes == ProtocolFormat::decode(text), label);
        if (whole.unstorable)
            continue; // see the next test
        const Converted encoded = convert(Direction::Encode, text, block);
        QVERIFY2(encoded.outcome.ok(), label);
        QVERIFY2(encoded.bytes == whole.bytes, label);
    }
}

void tst_ProtocolConverter::unstorableCharacterCountedInTheWholeFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("line");
    QTest::addColumn<qsizetype>("column");
    // ¢ at a position of the key character 'n' would be stored as a CR.
    const QByteArray cent("ab\xa2");
    // Lines before the cent: mixedLines from the mixed text, plus 1 for "fine", so the cent is on
    // line mixedLines + 2.
    const qsizetype mixedLines = ProtocolFormat::decode(mixedText()).count("\r\n");
    QTest::newRow("first line") << cent << qsizetype(1) << qsizetype(3);
    QTest::newRow("after many blocks") << mixedText() + "fine\r\n" + cent << mixedLines + 2 << qsizetype(3);
    QTest::newRow("a long line") << QByteArray(71 * 42, 'x') + cent << qsizetype(1) << qsizetype(71 * 42 + 3);
}

void tst_ProtocolConverter::unstorableCharacterCountedInTheWholeFile()
{
    QFETCH(QByteArray, text);
    QFETCH(qsizetype, line);
    QFETCH(qsizetype, column);
    const TextPosition expected { line, column };
    QCOMPARE(ProtocolFormat::encode(text).unstorable, std::optional(expected));
    // The reported position must be counted across all blocks, not from the start of the block
    // that holds the character.
    for (const qsizetype block : { 1, 5, 64, 1 << 20 }) {
        const Converted encoded = convert(Direction::Encode, text, block);
        QCOMPARE(encoded.outcome.status, Status::Unstorable);
        QCOMPARE(encoded.outcome.position, expected);
    }
}

void tst_ProtocolConverter::refusedWrite()
{
    QBuffer in;
    in.setData(mixedText());
    in.open(QIODevice::ReadOnly);
    // Every write to /dev/full fails because the device has no space. Unbuffered lets the failure
    // reach the converter's own write instead of a later flush.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QSKIP("no /dev/full on this system");
    const ProtocolConverter::Outcome outcome = ProtocolConverter(Direction::Decode).convert(in, full);
    QCOMPARE(outcome.status, Status::WriteFailed);
#ifdef Q_OS_WIN
    // Only Wine has /dev/full here. The reason is the system's own text, in
    // the language of Windows, as for every failed file operation.
    QCOMPARE(outcome.reason, qt_error_string(ERROR_DISK_FULL));
#else
    // The reason is checked only for "space", the word in the system's text for the no-space
    // error.
    QVERIFY2(outcome.reason.contains(QStringLiteral("space")), qPrintable(outcome.reason));
#endif
}

ORLO_TEST_GUILESS_MAIN(tst_ProtocolConverter)
#include "tst_protocolconverter.moc"
