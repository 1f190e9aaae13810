/*
 * Checks the built-in string table and the rule that picks a text. StringTable::builtIn().text
 * returns an optional text for a full number. ResText adds appState().LangOffset to a base number
 * and throws MissingTextError where no text exists. localizedNumber turns a control's design text
 * into a number. The rows pin exact strings, including trailing blanks, line breaks and spellings
 * that must be kept as stored; cleanup restores the English offset after every test.
 */
#include "base/appstate.h"
#include "common/testenv.h"
#include "i18n/localizenumber.h"
#include "i18n/stringtable.h"

#include <QtTest>

class tst_StringTable : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { appState().LangOffset = 0; }

    void holdsTheWholeTable()
    {
        // 40 base ids in four languages, less the three numbers without text,
        // plus our own texts from 1082 on in all four languages.
        int original = 0;
        // Walks base numbers 1000 to 1081 at each of the four offsets, so the full numbers run
        // from 1000 to 4081; each number that has text adds one through has_value.
        for (int base = 1000; base <= 1081; ++base)
            for (int offset : { 0, 1000, 2000, 3000 })
                original += StringTable::builtIn().text(base + offset).has_value();
        QCOMPARE(original, 157);
    }

    void resText_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en no data") << 0 << 1077 << "No data";
        QTest::newRow("de no data") << 1000 << 1077 << "Keine Daten";
        QTest::newRow("es no data") << 2000 << 1077 << "No hay datos";
        QTest::newRow("it no data") << 3000 << 1077 << "Nessun dato";
        QTest::newRow("en info keeps blank") << 0 << 1013 << "Info ";
        QTest::newRow("it caution without !") << 3000 << 1071 << "Attenzione";
        QTest::newRow("es caution") << 2000 << 1071 << "¡Atención!";
        QTest::newRow("en question two lines") << 0 << 1070 << "Data has not been saved!\r\nSave now ?";
        QTest::newRow("de question two lines") << 1000 << 1070 << "Daten sind nicht gesichert!\r\nJetzt speichern ?";
        QTest::newRow("es question one line") << 2000 << 1070 << "El archivo no ha sido guardado. ¿Guardar ahora?";
        QTest::newRow("en typo kept") << 0 << 1075 << "Data tranfer error!";
        QTest::newRow("es version") << 2000 << 1037 << "Versión: 2.02 - 01.2007";
        QTest::newRow("de schliessen") << 1000 << 1002 << "Schließen";
        QTest::newRow("it company typo kept") << 3000 << 1063 << "Anzienda:";
    }
    void resText()
    {
        QFETCH(int, offset);
        QFETCH(int, id);
        QFETCH(QString, expected);
        appState().LangOffset = qint16(offset);
        // ResText must look up the id plus the offset, e.g. 1077 at offset 1000 reads number 2077,
        // Keine Daten.
        QCOMPARE(ResText(qint16(id)), expected);
    }

    void missingNumbersFail_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("id");
        QTest::newRow("German language") << 1000 << 1004;
        QTest::newRow("Italian notice") << 3000 << 1036;
        QTest::newRow("Italian title") << 3000 << 1038;
        QTest::newRow("unused base id") << 0 << 1009;
    }
    void missingNumbersFail()
    {
        QFETCH(int, offset);
        QFETCH(int, id);
        appState().LangOffset = qint16(offset);
        // Reaching QFAIL means nothing was thrown; only MissingTextError is caught, so any other
        // exception also fails the test.
        try {
            ResText(qint16(id));
            QFAIL("ResText gave a text for a number without one");
        } catch (const MissingTextError &error) {
            // The error reports the full number, e.g. base 1004 at the German offset 1000 gives
            // 2004.
            QCOMPARE(error.number(), id + offset);
        }
    }

    void makersNotice()
    {
        // Dereferencing relies on number 1036 having text; the English notice is 143 characters on
        // eight lines, with no break after the last one.
        const QString notice = *StringTable::builtIn().text(1036);
        QCOMPARE(notice.size(), 143);
        QCOMPARE(notice.split("\r\n").size(), 8);
        QVERIFY(!notice.endsWith("\r\n"));
        QVERIFY(notice.split("\r\n").last().startsWith("Fax"));
        // The Spanish number 2036 holds the same notice.
        QCOMPARE(StringTable::builtIn().text(2036), notice);
    }

    void numberRule_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("expected"); // -1: names no number
        QTest::newRow("plain") << "1033" << 0 << 1033;
        // The offset is added to the parsed number: 1033 at 2000 gives 3033, and "   1047" at 1000
        // gives 2047.
        QTest::newRow("with offset") << "1033" << 2000 << 3033;
        QTest::newRow("leading blanks") << "   1047" << 1000 << 2047;
        // Leading blanks are skipped and reading stops at the first non-digit, so " 12abc" gives
        // 12; zero, negatives, words and values too large give no number.
        QTest::newRow("number then text") << " 12abc" << 0 << 12;
        QTest::newRow("separator") << "-" << 0 << -1;
        QTest::newRow("empty") << "" << 0 << -1;
        QTest::newRow("zero") << "0" << 3000 << -1;
        QTest::newRow("negative") << "-5" << 1000 << -1;
        QTest::newRow("word") << "File" << 0 << -1;
        // A fractional design rounds half to even: 1000.5 goes down to 1000 and 1001.5 up to 1002.
        QTest::newRow("half rounds to even down") << "1000.5" << 0 << 1000;
        QTest::newRow("half rounds to even up") << "1001.5" << 0 << 1002;
        QTest::newRow("too large") << "99999999999" << 0 << -1;
    }
    void numberRule()
    {
        QFETCH(QString, design);
        QFETCH(int, offset);
        QFETCH(int, expected);
        const auto number = localizedNumber(design, qint16(offset));
        // value_or(-1) turns an empty result into the -1 the rows expect.
        QCOMPARE(number.value_or(-1), expected);
    }
};

ORLO_TEST_GUILESS_MAIN(tst_StringTable)
#include "tst_stringtable.moc"
