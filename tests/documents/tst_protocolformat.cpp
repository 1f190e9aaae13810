#include "common/sampleprotocols.h"
#include "common/testenv.h"
#include "documents/codeline.h"
#include "documents/cp1252.h"
#include "documents/protocolformat.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

Q_DECLARE_METATYPE(TextPosition)

namespace {
// "A" and "B" at text position 1, and "B" at position 2, by the fixed key.
const QByteArray A1("\x6e");
const QByteArray B1("\x6d");
const QByteArray CrLf("\r\n");

QByteArray fileOfTheSources(const QString &path)
{
    QFile file(qEnvironmentVariable("ORLO_SOURCE_DIR") + QLatin1Char('/') + path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A protocol written with another key of codes 32 to 126, as an older
// program might have written it.
QByteArray legacyStyle(const QList<QByteArray> &lines)
{
    const QByteArray key = "Kx7!pQ_r2Zm#9TvB(eL%0aW}sN+4jH^cY8uDf=GqR$";
    QByteArray file;
    for (const QByteArray &line : lines) {
        QByteArray stored = line;
        if (!isPageBreakLine(line)) {
            for (qsizetype i = 0; i < line.size(); ++i)
                stored[i] = char(((key[(i + 1) % 42] ^ (uchar(line[i]) - 32)) + 32) & 0xFF);
        }
        file += stored + CrLf;
    }
    return file;
}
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
    void plainText_data();
    void plainText();
    void plainTextMeasuredOnGeneratedProtocols();
    void savedCharactersNeverReadAsPlainText();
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

void tst_ProtocolFormat::plainText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("plain");

    const QByteArray decoded = SampleProtocols::protocol(7);
    QByteArray lineFeeds = decoded;
    lineFeeds.replace(CrLf, "\n");
    QVERIFY(lineFeeds.contains('\f'));
    QTest::newRow("decoded protocol") << decoded << true;
    QTest::newRow("decoded protocol, line feeds") << QByteArray(lineFeeds).replace('\f', "") << true;
    // Without a CR the whole file is one page-break line, which Open shows
    // unchanged: nothing to ask.
    QTest::newRow("decoded protocol, line feeds and a page break") << lineFeeds << false;
    QTest::newRow("decoded protocol, UTF-8") << fromCp1252(decoded).toUtf8() << true;
    QTest::newRow("controller's sample, line feeds") << fileOfTheSources("tools/simulator/sample-protocol.txt") << true;
    QTest::newRow("German help text, UTF-8") << fileOfTheSources("resources/help/helpme_de.txt") << true;
    QTest::newRow("quotation marks, dashes, ellipsis, euro")
        << toCp1252(QStringLiteral("„Naht 3“ – ok… 12,50 €\r\n‘a’ “b” — 7\r\n")).bytes << true;
    QTest::newRow("short text") << QByteArray("Seam 1: ok\r\n") << true;

    QTest::newRow("saved protocol") << ProtocolFormat::encode(decoded).bytes << false;
    QTest::newRow("saved letters only") << ProtocolFormat::encode("Schweissnaht\r\nOK\r\n").bytes << false;
    QTest::newRow("legacy-style protocol")
        << legacyStyle({ "", "WELD PROTOCOL 0815", "\f", "Seam 1  4.2 kA ok" }) << false;
    QByteArray damaged = ProtocolFormat::encode("Weld report 12\r\nSeam 1: 4.2 kA ok\r\n").bytes;
    damaged.replace(5, 6, "\xB3\xA7\x00\xBE\x91\xAD", 6);
    QTest::newRow("damaged protocol") << damaged << false;
    QByteArray noise;
    QRandomGenerator random(11);
    for (int i = 0; i < 4000; ++i)
        noise += char(random.bounded(256));
    QTest::newRow("binary data") << noise << false;
    QTest::newRow("text with many control characters") << QByteArray("a\x01b\x02c\x03d\x04e\r\n") << false;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("page breaks only") << QByteArray("\f\r\nPage 2\f\r\n") << false;
}

void tst_ProtocolFormat::plainText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, plain);
    const ProtocolFormat::PlainTextScore score = ProtocolFormat::plainTextScore(bytes);
    QVERIFY2(ProtocolFormat::looksLikePlainText(bytes) == plain,
        qPrintable(QStringLiteral("rare as stored %1, decoded %2").arg(score.asStored).arg(score.decoded)));
}

// The measure on a few hundred generated protocols: no file that Save writes
// from them reads as plain text, every decoded text does, and both by a wide
// margin. The companion's decode gives exactly the decoded text.
void tst_ProtocolFormat::plainTextMeasuredOnGeneratedProtocols()
{
    constexpr int Protocols = 400;
    double savedLeast = 1, textMost = 0, textDecodedLeast = 1, savedDecodedMost = 0;
    for (quint32 seed = 1; seed <= Protocols; ++seed) {
        const QByteArray text = SampleProtocols::protocol(seed);
        const ProtocolEncoding saved = ProtocolFormat::encode(text);
        QVERIFY(!saved.unstorable);
        QCOMPARE(ProtocolFormat::decode(saved.bytes), text);
        const QString tag = QStringLiteral("protocol %1").arg(seed);
        QVERIFY2(!ProtocolFormat::looksLikePlainText(saved.bytes), qPrintable(tag));
        QVERIFY2(ProtocolFormat::looksLikePlainText(text), qPrintable(tag));
        QVERIFY2(ProtocolFormat::looksLikePlainText(fromCp1252(text).toUtf8()), qPrintable(tag + " in UTF-8"));

        const ProtocolFormat::PlainTextScore asSaved = ProtocolFormat::plainTextScore(saved.bytes);
        const ProtocolFormat::PlainTextScore asText = ProtocolFormat::plainTextScore(text);
        savedLeast = std::min(savedLeast, asSaved.asStored);
        savedDecodedMost = std::max(savedDecodedMost, asSaved.decoded);
        textMost = std::max(textMost, asText.asStored);
        textDecodedLeast = std::min(textDecodedLeast, asText.decoded);
    }
    qInfo("%d protocols: rare characters in saved files %.3f or more (decoded %.3f at most); "
          "in the decoded texts %.3f at most (decoded again %.3f or more)",
        Protocols, savedLeast, savedDecodedMost, textMost, textDecodedLeast);
    // Thresholds: at most 0.05 as stored, and decoded at least 0.10 worse.
    QVERIFY(savedLeast >= 4 * 0.05);
    QVERIFY(textMost <= 0.05 / 4);
    QVERIFY(textDecodedLeast - textMost >= 2 * 0.10);
}

// Every character the view can hold, at every key position, in a line of a
// saved protocol: none makes the file read as plain text.
void tst_ProtocolFormat::savedCharactersNeverReadAsPlainText()
{
    const QByteArray line = "  2  08:13:37  214 A    24.0 V   1.80 s   9.2 kJ  OK";
    int stored = 0;
    for (int code = 9; code < 256; code = code == 9 ? 32 : code + 1) {
        for (int position = 1; position <= 42; ++position) {
            QByteArray text = "WELD PROTOCOL\r\n" + line + "\r\n";
            text[15 + position - 1] = char(code);
            const ProtocolEncoding encoded = ProtocolFormat::encode(text);
            if (encoded.unstorable)
                continue;
            ++stored;
            QVERIFY2(!ProtocolFormat::looksLikePlainText(encoded.bytes),
                qPrintable(QStringLiteral("code %1 at %2").arg(code).arg(position)));
        }
    }
    QVERIFY2(stored > 200 * 42, qPrintable(QString::number(stored)));
}

ORLO_TEST_GUILESS_MAIN(tst_ProtocolFormat)
#include "tst_protocolformat.moc"
