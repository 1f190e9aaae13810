#include "common/testenv.h"
#include "documents/codeline.h"
#include "documents/cp1252.h"
#include "documents/protocolformat.h"

#include <QRandomGenerator>
#include <QtTest>

Q_DECLARE_METATYPE(TextPosition)

namespace {
// "A" and "B" at text position 1, and "B" at position 2, by the fixed key.
const QByteArray A1("\x6e");
const QByteArray B1("\x6d");
const QByteArray CrLf("\r\n");
} // namespace

class tst_ProtocolFormat : public QObject
{
    Q_OBJECT
private slots:
    void encode_data();
    void encode();
    void decodeRestoresTheLines_data() { encode_data(); }
    void decodeRestoresTheLines();
    void unstorable_data();
    void unstorable();
    void decodeTakesAnyBytes();
    void randomTextsRoundTrip();
    void savedFilesNeverLookForeign();
    void foreignFiles_data();
    void foreignFiles();
};

void tst_ProtocolFormat::encode_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("stored");
    // How the text reads back: its lines, each ended by CR LF.
    QTest::addColumn<QByteArray>("plain");

    QTest::newRow("empty protocol") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("A, form feed, B in nine bytes")
        << QByteArray("A\r\n\f\r\nB\r\n") << A1 + CrLf + "\f" + CrLf + B1 + CrLf << QByteArray("A\r\n\f\r\nB\r\n");
    QTest::newRow("last line without line end")
        << QByteArray("A\r\n\f\r\nB") << A1 + CrLf + "\f" + CrLf + B1 + CrLf << QByteArray("A\r\n\f\r\nB\r\n");
    QTest::newRow("empty line") << QByteArray("\r\n") << CrLf << CrLf;
    QTest::newRow("empty line between") << QByteArray("A\r\n\r\nB") << A1 + CrLf + CrLf + B1 + CrLf
                                        << QByteArray("A\r\n\r\nB\r\n");
    QTest::newRow("two trailing line ends") << QByteArray("A\r\n\r\n") << A1 + CrLf + CrLf << QByteArray("A\r\n\r\n");
    QTest::newRow("lone CR ends a line") << QByteArray("A\rB") << A1 + CrLf + B1 + CrLf << QByteArray("A\r\nB\r\n");
    QTest::newRow("lone CR at the end") << QByteArray("A\r") << A1 + CrLf << QByteArray("A\r\n");
    QTest::newRow("CR before CR LF") << QByteArray("A\r\r\nB") << A1 + CrLf + CrLf + B1 + CrLf
                                     << QByteArray("A\r\n\r\nB\r\n");
    QTest::newRow("page break with other characters")
        << QByteArray("Page 1\fPage 2 \xe4\xb5") << QByteArray("Page 1\fPage 2 \xe4\xb5\r\n")
        << QByteArray("Page 1\fPage 2 \xe4\xb5\r\n");
    QTest::newRow("LF not after CR stays in the line")
        << QByteArray("A\r\n\nB") << A1 + CrLf + QByteArray("\xa5\x6c") + CrLf << QByteArray("A\r\n\nB\r\n");
    QTest::newRow("umlauts, micro and degree")
        << toCp1252(QStringLiteral("Schweißnaht 12 µm 350 °C\r\n")).bytes
        << QByteArray(
               "\x7c\x4d\x47\x59\x4c\x41\xf1\x40\x4f\x46\x5a\x88\x9f\x9a\x88\x1d\x42\x89\x9c\x9a\x99\x89\x1f\x6d\r\n")
        << toCp1252(QStringLiteral("Schweißnaht 12 µm 350 °C\r\n")).bytes;
}

void tst_ProtocolFormat::encode()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, stored);
    const ProtocolEncoding encoded = ProtocolFormat::encode(text);
    QVERIFY(!encoded.unstorable);
    QCOMPARE(encoded.bytes, stored);
}

void tst_ProtocolFormat::decodeRestoresTheLines()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, plain);
    QCOMPARE(ProtocolFormat::decode(stored), plain);
    // What was read back stores as the same bytes again.
    QCOMPARE(ProtocolFormat::encode(plain).bytes, stored);
}

void tst_ProtocolFormat::unstorable_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<TextPosition>("position");

    // The cent sign at position 3 scrambles into CR by the fixed key.
    QTest::newRow("line 1") << QByteArray("ab\xa2 and more") << TextPosition { 1, 3 };
    QTest::newRow("line 3 after an empty line") << QByteArray("x\r\n\r\nab\xa2\r\nlast") << TextPosition { 3, 3 };
    QTest::newRow("after a lone CR") << QByteArray("x\rab\xa2") << TextPosition { 2, 3 };
    // Pound, currency and yen at position 2 give LF, FF and CR.
    QTest::newRow("first of several") << QByteArray("ok\r\n \xa3\xa4\xa5") << TextPosition { 2, 2 };
}

void tst_ProtocolFormat::unstorable()
{
    QFETCH(QByteArray, text);
    QFETCH(TextPosition, position);
    const ProtocolEncoding encoded = ProtocolFormat::encode(text);
    QVERIFY(encoded.unstorable);
    QCOMPARE(encoded.unstorable->line, position.line);
    QCOMPARE(encoded.unstorable->column, position.column);
    QVERIFY(encoded.bytes.isEmpty());

    // The same characters on a page-break line are stored unchanged.
    QByteArray pageBreak = text;
    pageBreak.replace("\r\n", "\f");
    pageBreak.replace('\r', '\f');
    QVERIFY(!ProtocolFormat::encode(pageBreak + '\f').unstorable);
}

void tst_ProtocolFormat::decodeTakesAnyBytes()
{
    // A file edited elsewhere may hold any byte; it reads back without loss
    // of a single byte between its line ends.
    QByteArray stored;
    for (int value = 0; value < 256; ++value) {
        if (value != '\r')
            stored += char(value);
    }
    stored += CrLf;
    const QByteArray plain = ProtocolFormat::decode(stored);
    QCOMPARE(plain.size(), stored.size());
    QCOMPARE(plain.right(2), CrLf);
    // The line holds a form feed, so it is stored as it is.
    QCOMPARE(plain, stored);
    QByteArray withoutFormFeed = stored;
    withoutFormFeed.remove(12, 1);
    QCOMPARE(ProtocolFormat::decode(withoutFormFeed).chopped(2), CodeLine(withoutFormFeed.chopped(2), -1));
}

void tst_ProtocolFormat::randomTextsRoundTrip()
{
    // Everything a download or the keyboard can give, apart from line ends,
    // page breaks and the four signs that cannot be stored at every position.
    QByteArray alphabet;
    for (int value = 32; value < 256; ++value) {
        if (value < 0xa2 || value > 0xa5)
            alphabet += char(value);
    }
    QRandomGenerator random(6);
    for (int round = 0; round < 50; ++round) {
        QByteArray text;
        const int lines = random.bounded(0, 40);
        for (int line = 0; line < lines; ++line) {
            const int length = random.bounded(0, 200);
            for (int i = 0; i < length; ++i)
                text += alphabet[random.bounded(int(alphabet.size()))];
            if (random.bounded(10) == 0)
                text += '\f';
            text += CrLf;
        }
        const ProtocolEncoding encoded = ProtocolFormat::encode(text);
        QVERIFY(!encoded.unstorable);
        QCOMPARE(encoded.bytes.size(), text.size());
        QCOMPARE(ProtocolFormat::decode(encoded.bytes), text);
    }
}

// Every character the view can hold (tab, codes 32 to 255), at every key
// position, in a file Save could write: none of them reads as foreign.
void tst_ProtocolFormat::savedFilesNeverLookForeign()
{
    int stored = 0;
    for (int code = 9; code < 256; code = code == 9 ? 32 : code + 1) {
        for (int position = 1; position <= 42; ++position) {
            const QByteArray line = QByteArray(position - 1, 'a') + char(code) + "\r\n\f x\r\n";
            const ProtocolEncoding encoded = ProtocolFormat::encode(line);
            if (encoded.unstorable)
                continue; // Save refuses it, so no such file exists
            ++stored;
            QVERIFY2(!ProtocolFormat::looksForeign(encoded.bytes),
                qPrintable(QStringLiteral("code %1 at %2").arg(code).arg(position)));
        }
    }
    QVERIFY2(stored > 200 * 42, qPrintable(QString::number(stored)));
}

void tst_ProtocolFormat::foreignFiles_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("foreign");
    QTest::newRow("line feed inside a line") << QByteArray("abc\ndef\r\n") << true;
    QTest::newRow("line feed in a page-break line") << QByteArray("\f\n\r\n") << false;
    QTest::newRow("stored byte that reads as a control character") << QByteArray("ab\xA0\r\n") << true;
    QTest::newRow("the same byte in a page-break line") << QByteArray("\f\xA0\r\n") << false;
    QTest::newRow("CR LF, lone CR and nothing else") << QByteArray("ab\rcd\r\n\r\n") << false;
}

void tst_ProtocolFormat::foreignFiles()
{
    QFETCH(QByteArray, stored);
    QTEST(ProtocolFormat::looksForeign(stored), "foreign");
    // A tab reads as a tab wherever it stands: never foreign.
    QVERIFY(!ProtocolFormat::looksForeign(ProtocolFormat::encode("\t\ta\t").bytes));
}

ORLO_TEST_GUILESS_MAIN(tst_ProtocolFormat)
#include "tst_protocolformat.moc"
