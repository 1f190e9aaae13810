/*
 * Tests CodeLine, which scrambles a line of bytes position by position with the 42-character
 * ScrambleKey, and scrambleByte, which does this for one byte. With flag 0 CodeLine returns its
 * input unchanged, and the cases here with flags -1, 1 and 5 scramble. Fixed vectors pin the
 * output so stored files stay readable, and property tests check that scrambling twice restores
 * the line. They also check agreement with (k xor (c - 32)) + 32 wherever that lands in 0 to 255,
 * that codes 32 to 159 stay in that range, that the listed letters never become a line feed, form
 * feed or carriage return, and that positions past the 16-bit range keep cycling through the key.
 */
#include "common/testenv.h"
#include "documents/codeline.h"
#include "documents/cp1252.h"

#include <QtTest>

class tst_CodeLine : public QObject
{
    Q_OBJECT
private slots:
    void cases_data();
    void cases();
    void isItsOwnInverseForEveryByteAtEveryPosition();
    void agreesWithTheUnreducedFormulaWhereThatGivesACode();
    void keepsPrintableCodesPrintable();
    void keyLeavesLettersAndSignsClearOfLineBreaks();
    void linesLongerThanSixteenBitPositionsKeepCycling();
};

void tst_CodeLine::cases_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint16>("flag");
    QTest::addColumn<QByteArray>("expected");

    // The explicit length keeps the leading zero byte, which a plain string literal would end at.
    const QByteArray controls("\x00\x01\x09\x0a\x0c\x0d\x1f", 7);
    const QByteArray high("\x80\x9f\xa0\xb0\xb5\xdf\xff");
    QTest::newRow("flag 0 keeps control codes") << controls << qint16(0) << controls;
    QTest::newRow("flag 0 keeps high codes") << high << qint16(0) << high;
    // Empty input gives empty output for both a scrambling flag and flag 0.
    QTest::newRow("empty, flag -1") << QByteArray() << qint16(-1) << QByteArray();
    QTest::newRow("empty, flag 0") << QByteArray() << qint16(0) << QByteArray();

    // A space becomes its key character raised by 32, the key read from its
    // second character round to its first, twice over 84 positions.
    const QByteArray key(ScrambleKey.data(), ScrambleKey.size());
    // Position p uses key character p % 42, so positions 1 to 42 read the key from its second
    // character round to its first; a space is code 32, making c - 32 zero, which leaves key plus
    // 32.
    QByteArray keyPattern = key.mid(1) + key.left(1);
    for (char &c : keyPattern)
        c = char(c + 32);
    // 84 is twice the key length, so the rotated pattern appears twice.
    QTest::newRow("84 spaces give the key pattern") << QByteArray(84, ' ') << qint16(-1) << keyPattern + keyPattern;

    // Fixed vectors: files written today must read back with any later build.
    QTest::newRow("A") << QByteArray("A") << qint16(-1) << QByteArray("\x6e");
    QTest::newRow("B, flag 1") << QByteArray("B") << qint16(1) << QByteArray("\x6d");
    // The text is first converted to Windows-1252, so each of ß, µ and ° is one byte.
    QTest::newRow("umlauts, micro and degree")
        << toCp1252(QStringLiteral("Schweißnaht 12 µm 350 °C")).bytes << qint16(-1)
        << QByteArray(
               "\x7c\x4d\x47\x59\x4c\x41\xf1\x40\x4f\x46\x5a\x88\x9f\x9a\x88\x1d\x42\x89\x9c\x9a\x99\x89\x1f\x6d");
    // With a nonzero flag even a control code such as tab is scrambled, unlike with flag 0.
    QTest::newRow("tab gets a code") << QByteArray("\t") << qint16(5) << QByteArray("\xa6");
    QTest::newRow("lowest and highest codes")
        << QByteArray("\x00\x7f\x80\xff", 4) << qint16(-1) << QByteArray("\xaf\x51\x2f\xd1");
}

void tst_CodeLine::cases()
{
    QFETCH(QByteArray, text);
    QFETCH(qint16, flag);
    QFETCH(QByteArray, expected);
    // CodeLine must leave its argument untouched; the copy checks that.
    const QByteArray before = text;
    QCOMPARE(CodeLine(text, flag), expected);
    QCOMPARE(text, before);
}

void tst_CodeLine::isItsOwnInverseForEveryByteAtEveryPosition()
{
    // Each byte value 42 times in a row, so that it meets every key character.
    QByteArray line;
    // 256 values times 42 gives 10752 bytes, each value at every key position.
    for (int value = 0; value < 256; ++value)
        line += QByteArray(ScrambleKeyLength, char(value));
    const QByteArray scrambled = CodeLine(line, -1);
    QCOMPARE(scrambled.size(), line.size());
    // Scrambling is its own inverse, so the same call restores the line.
    QCOMPARE(CodeLine(scrambled, -1), line);
}

void tst_CodeLine::agreesWithTheUnreducedFormulaWhereThatGivesACode()
{
    // Positions 1 to 42 cover every key character, position 42 giving index 0.
    for (qsizetype position = 1; position <= ScrambleKeyLength; ++position) {
        const qint16 k = qint16(ScrambleKey[position % ScrambleKeyLength]);
        for (int c = 0; c < 256; ++c) {
            // In 16 bits the formula can leave the byte range, e.g. c = 0 gives c - 32 = -32; only
            // results from 0 to 255 are compared, and the others must still give some byte.
            const qint16 unreduced = qint16((k ^ qint16(c - 32)) + 32);
            if (unreduced >= 0 && unreduced <= 255)
                QCOMPARE(int(scrambleByte(uchar(c), position)), int(unreduced));
        }
    }
}

void tst_CodeLine::keepsPrintableCodesPrintable()
{
    for (qsizetype position = 1; position <= ScrambleKeyLength; ++position) {
        // 32 to 159 is the range that must map into itself at every position.
        for (int c = 32; c < 160; ++c) {
            const int r = scrambleByte(uchar(c), position);
            QVERIFY2(
                r >= 32 && r < 160, qPrintable(QStringLiteral("code %1 at %2 gives %3").arg(c).arg(position).arg(r)));
        }
    }
}

void tst_CodeLine::keyLeavesLettersAndSignsClearOfLineBreaks()
{
    // 42 printable ASCII characters, 32 to 126.
    QCOMPARE(int(ScrambleKey.size()), 42);
    for (const char k : ScrambleKey)
        QVERIFY(k >= 32 && k <= 126);

    const QString letters = QStringLiteral("ÄÖÜäöüß"
                                           "áéíóúàèìòùÁÉÍÓÚÀÈÌÒÙ"
                                           "ñÑçÇ"
                                           "°µ²³±");
    // Every letter listed has a Windows-1252 code of exactly one byte, so index i of the bytes
    // matches letter i.
    const Cp1252Encoding codes = toCp1252(letters);
    QVERIFY(!codes.firstUnencodable);
    QCOMPARE(codes.bytes.size(), letters.size());
    for (qsizetype position = 1; position <= ScrambleKeyLength; ++position) {
        for (qsizetype i = 0; i < letters.size(); ++i) {
            const int r = scrambleByte(uchar(codes.bytes[i]), position);
            // Codes 10, 12 and 13 are line feed, form feed and carriage return; a scrambled letter
            // turning into one would split or break a stored line.
            QVERIFY2(r != 10 && r != 12 && r != 13,
                qPrintable(QStringLiteral("%1 at position %2 gives %3").arg(letters[i]).arg(position).arg(r)));
        }
    }
}

void tst_CodeLine::linesLongerThanSixteenBitPositionsKeepCycling()
{
    // 40000 bytes run past 32767, the largest qint16, so positions beyond it must still select the
    // right key character.
    QByteArray line(40000, 'x');
    // Other bytes at index 32766 and the last index make those positions differ from the
    // surrounding x.
    line[32766] = 'A';
    line[39999] = '\xe4';
    const QByteArray scrambled = CodeLine(line, -1);
    // Index 1007 is position 1008, 24 times 42, which uses key index 0; 1008 uses index 1; 32767
    // is position 32768, just beyond the 16-bit range.
    for (const qsizetype index :
        { qsizetype(0), qsizetype(1007), qsizetype(1008), qsizetype(32766), qsizetype(32767), qsizetype(39999) })
        QCOMPARE(uchar(scrambled[index]), scrambleByte(uchar(line[index]), index + 1));
    // The whole long line still round-trips.
    QCOMPARE(CodeLine(scrambled, -1), line);
}

ORLO_TEST_GUILESS_MAIN(tst_CodeLine)
#include "tst_codeline.moc"
