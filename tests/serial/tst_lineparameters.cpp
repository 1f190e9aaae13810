/*
 * Checks parseLineParameters, which turns a port setting string into a baud rate, parity, data
 * bits and stop bits, against two tables. accepted_data lists strings in the comma form
 * "rate,parity,data,stop" (with an optional fifth flow token) and in a blank-separated keyword
 * form, each with the fields it must yield. accepted runs once per row and fetches the columns by
 * name. rejected_data lists strings whose parse must come back empty. Each QString row is
 * converted with toStdString before the call.
 */
#include "common/testenv.h"
#include "serial/lineparameters.h"

#include <QtTest>

// Registers both enum types with Qt's meta-type system; without this, QTest::addColumn and QFETCH
// could not hold Parity or StopBits values in a row.
Q_DECLARE_METATYPE(Parity)
Q_DECLARE_METATYPE(StopBits)

class tst_LineParameters : public QObject
{
    Q_OBJECT
private slots:
    void accepted_data()
    {
        // Each row must stream its values in this column order and with these exact types. The
        // rate is written as 19200u because QTest checks each value against its column type, and a
        // plain int would not match uint.
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("baud");
        QTest::addColumn<Parity>("parity");
        QTest::addColumn<int>("data");
        QTest::addColumn<StopBits>("stop");

        // The strings the port settings dialog offers.
        QTest::newRow("19200,N,8,1") << "19200,N,8,1" << 19200u << Parity::None << 8 << StopBits::One;
        QTest::newRow("1200,N,8,2") << "1200,N,8,2" << 1200u << Parity::None << 8 << StopBits::Two;
        QTest::newRow("19200,N,8,2") << "19200,N,8,2" << 19200u << Parity::None << 8 << StopBits::Two;
        QTest::newRow("1200,N,8,1") << "1200,N,8,1" << 1200u << Parity::None << 8 << StopBits::One;
        QTest::newRow("2400,O,8,1") << "2400,O,8,1" << 2400u << Parity::Odd << 8 << StopBits::One;
        // As users type them into the override.
        QTest::newRow("lower-case parity") << "9600,e,7,1" << 9600u << Parity::Even << 7 << StopBits::One;
        QTest::newRow("mark") << "4800,M,7,2" << 4800u << Parity::Mark << 7 << StopBits::Two;
        QTest::newRow("space") << "4800,s,6,1" << 4800u << Parity::Space << 6 << StopBits::One;
        QTest::newRow("5 bits, 1.5 stop") << "300,N,5,1.5" << 300u << Parity::None << 5 << StopBits::OnePointFive;
        QTest::newRow("blanks around commas") << "19200 , N ,8,  1" << 19200u << Parity::None << 8 << StopBits::One;
        QTest::newRow("leading blank") << " 19200,N,8,1" << 19200u << Parity::None << 8 << StopBits::One;
        QTest::newRow("trailing blanks and tab") << "19200,N,8,1 \t " << 19200u << Parity::None << 8 << StopBits::One;
        QTest::newRow("flow token x ignored") << "19200,N,8,1,x" << 19200u << Parity::None << 8 << StopBits::One;
        QTest::newRow("flow token P ignored") << "19200,N,8,1, P" << 19200u << Parity::None << 8 << StopBits::One;
        // Two-digit rates are read as shorthand: "96" becomes 9600 and "19" becomes 19200. The
        // "75" row below keeps 75, so the shorthand is not a plain multiply by 100 on every short
        // number.
        QTest::newRow("short form 96") << "96,n,8,1" << 9600u << Parity::None << 8 << StopBits::One;
        QTest::newRow("short form 19") << "19,N,8,1" << 19200u << Parity::None << 8 << StopBits::One;
        QTest::newRow("75 is a rate") << "75,N,8,1" << 75u << Parity::None << 8 << StopBits::One;
        QTest::newRow("115200") << "115200,N,8,1" << 115200u << Parity::None << 8 << StopBits::One;
        // The keyword form takes blank-separated name=value pairs in any order and letter case.
        // The rejected rows show that baud, parity, data and stop must each appear exactly once.
        // The listed flow keywords are read and then ignored.
        QTest::newRow("keywords") << "baud=19200 parity=N data=8 stop=1" << 19200u << Parity::None << 8
                                  << StopBits::One;
        QTest::newRow("keywords any order and case")
            << "  STOP=2 Data=7 PARITY=e Baud=1200 " << 1200u << Parity::Even << 7 << StopBits::Two;
        QTest::newRow("keywords blanks beside =") << "baud = 2400 parity= o data =8 stop=1.5" << 2400u << Parity::Odd
                                                  << 8 << StopBits::OnePointFive;
        QTest::newRow("keywords flow asked, ignored")
            << "baud=19200 parity=N data=8 stop=1 to=off xon=on odsr=on octs=on idsr=on dtr=hs rts=tg" << 19200u
            << Parity::None << 8 << StopBits::One;
    }
    void accepted()
    {
        QFETCH(QString, text);
        QFETCH(uint, baud);
        QFETCH(Parity, parity);
        QFETCH(int, data);
        QFETCH(StopBits, stop);
        const auto parameters = parseLineParameters(text.toStdString());
        // An empty result on an accepted row fails here and ends the test, so the compares below
        // never read a missing value.
        QVERIFY(parameters);
        QCOMPARE(parameters->baudRate, baud);
        QCOMPARE(parameters->parity, parity);
        QCOMPARE(parameters->dataBits, data);
        QCOMPARE(parameters->stopBits, stop);
    }

    // Each row must leave the parse empty. Several pair with an accepted row to pin a boundary:
    // trailing blanks and a tab are allowed, but a trailing CR LF is not.
    void rejected_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks only") << "   ";
        QTest::newRow("baud only") << "19200";
        QTest::newRow("three fields") << "19200,N,8";
        QTest::newRow("empty field") << "19200,,8,1";
        QTest::newRow("trailing comma") << "19200,N,8,1,";
        QTest::newRow("unknown flow token") << "19200,N,8,1,h";
        QTest::newRow("six fields") << "19200,N,8,1,x,x";
        QTest::newRow("parity X") << "19200,X,8,1";
        QTest::newRow("parity word") << "19200,none,8,1";
        QTest::newRow("4 data bits") << "19200,N,4,1";
        QTest::newRow("9 data bits") << "19200,N,9,1";
        QTest::newRow("stop 3") << "19200,N,8,3";
        // With a comma as the decimal mark, "1,5" splits into a stop field of 1 and a fifth field
        // "5", which is no flow token, so the whole string fails.
        QTest::newRow("stop 1,5 splits") << "19200,N,8,1,5";
        QTest::newRow("stop 1.0") << "19200,N,8,1.0";
        QTest::newRow("baud letters") << "fast,N,8,1";
        QTest::newRow("baud negative") << "-9600,N,8,1";
        QTest::newRow("baud zero") << "0,N,8,1";
        QTest::newRow("baud too low") << "49,N,8,1";
        QTest::newRow("baud too high") << "9999999,N,8,1";
        QTest::newRow("blank inside a field") << "19 200,N,8,1";
        QTest::newRow("blanks instead of commas") << "19200 N 8 1";
        QTest::newRow("semicolons") << "19200;N;8;1";
        QTest::newRow("control character") << "19200,N,8,1\r\n";
        QTest::newRow("keywords missing stop") << "baud=19200 parity=N data=8";
        QTest::newRow("keywords twice") << "baud=19200 baud=1200 parity=N data=8 stop=1";
        QTest::newRow("keywords unknown") << "baud=19200 parity=N data=8 stop=1 speed=fast";
        QTest::newRow("keywords bad flow value") << "baud=19200 parity=N data=8 stop=1 xon=maybe";
        QTest::newRow("keywords empty value") << "baud= parity=N data=8 stop=1";
        QTest::newRow("keywords with commas") << "baud=19200,parity=N,data=8,stop=1";
        QTest::newRow("forms mixed") << "19200,N,8,1 baud=19200";
        // The first character is a full-width digit, which toStdString turns into several UTF-8
        // bytes; it must not count as a digit.
        QTest::newRow("non-ASCII digit") << "１9200,N,8,1";
    }
    void rejected()
    {
        QFETCH(QString, text);
        QVERIFY(!parseLineParameters(text.toStdString()));
    }
};

ORLO_TEST_GUILESS_MAIN(tst_LineParameters)
#include "tst_lineparameters.moc"
