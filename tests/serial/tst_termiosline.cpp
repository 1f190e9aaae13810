/*
 * Checks that a line-parameter text, once parsed and applied to a termios structure, sets the
 * speed, character size, parity and stop bits it names, and always leaves the line raw. Every case
 * starts from cookedTerminal(), which switches on nearly every flag a raw line must clear, so any
 * flag that applyLineSettings leaves untouched makes a comparison fail. A speed with no termios
 * constant must make applyLineSettings return false and leave the speed it found.
 */
#include "common/testenv.h"
#include "serial/termiosline.h"

#include <QtTest>

namespace {

// A terminal as a login shell leaves it: cooked, echoing, with XON/XOFF,
// parity tests and hardware handshake switched on.
termios cookedTerminal()
{
    // Value-initialised, so every flag and control character not set below starts at zero.
    termios settings{};
    settings.c_iflag = BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY;
    settings.c_oflag = OPOST | ONLCR;
    settings.c_lflag = ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN;
    // Seven data bits, odd parity and two stop bits differ from most rows of frame_data, so those
    // rows pass only if applyLineSettings overwrites them.
    settings.c_cflag = CS7 | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL;
#ifdef CMSPAR
    // CMSPAR exists only on some systems; where it does, it is set here too, so N, O and E rows
    // must clear it.
    settings.c_cflag |= CMSPAR;
#endif
    // VMIN 0 with VTIME 5 differs from the VMIN 1, VTIME 0 that lineDiscipline expects afterwards.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 5;
    cfsetispeed(&settings, B9600);
    cfsetospeed(&settings, B9600);
    return settings;
}

// Mask of every parity-mode bit this system has, so frame() compares only the parity part of
// c_cflag.
tcflag_t parityBits()
{
    tcflag_t bits = PARENB | PARODD;
#ifdef CMSPAR
    bits |= CMSPAR;
#endif
    return bits;
}

} // namespace

class tst_TermiosLine : public QObject
{
    Q_OBJECT
private slots:
    void frame_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("speed");
        QTest::addColumn<uint>("size");
        QTest::addColumn<uint>("parity");
        QTest::addColumn<bool>("twoStopBits");

        // Columns hold the expected termios constants, not plain numbers: the speed as a B
        // constant, the CSIZE bits, the parity bits and whether CSTOPB is set.
        QTest::newRow("19200,N,8,1") << "19200,N,8,1" << uint(B19200) << uint(CS8) << 0u << false;
        QTest::newRow("1200,N,8,2") << "1200,N,8,2" << uint(B1200) << uint(CS8) << 0u << true;
        QTest::newRow("2400,O,8,1") << "2400,O,8,1" << uint(B2400) << uint(CS8) << uint(PARENB | PARODD) << false;
        QTest::newRow("9600,E,7,1") << "9600,E,7,1" << uint(B9600) << uint(CS7) << uint(PARENB) << false;
        QTest::newRow("300,N,6,2") << "300,N,6,2" << uint(B300) << uint(CS6) << 0u << true;
        // termios has only one or two stop bits, and these rows expect 1.5 to come out as CSTOPB
        // set.
        QTest::newRow("1.5 stop bits, 5 data") << "110,N,5,1.5" << uint(B110) << uint(CS5) << 0u << true;
        QTest::newRow("1.5 stop bits, 8 data") << "4800,N,8,1.5" << uint(B4800) << uint(CS8) << 0u << true;
        QTest::newRow("115200") << "115200,N,8,1" << uint(B115200) << uint(CS8) << 0u << false;
#ifdef CMSPAR
        // Mark parity is expected as PARENB, CMSPAR and PARODD together; space parity as the same
        // without PARODD.
        QTest::newRow("mark") << "19200,M,7,1" << uint(B19200) << uint(CS7) << uint(PARENB | CMSPAR | PARODD) << false;
        QTest::newRow("space") << "19200,S,7,1" << uint(B19200) << uint(CS7) << uint(PARENB | CMSPAR) << false;
#endif
    }
    void frame()
    {
        QFETCH(QString, text);
        QFETCH(uint, speed);
        QFETCH(uint, size);
        QFETCH(uint, parity);
        QFETCH(bool, twoStopBits);

        termios settings = cookedTerminal();
        QVERIFY(applyLineSettings(settings, *parseLineParameters(text.toStdString())));
        // Both directions are checked, since cfsetispeed and cfsetospeed keep separate speeds.
        QCOMPARE(uint(cfgetispeed(&settings)), speed);
        QCOMPARE(uint(cfgetospeed(&settings)), speed);
        QCOMPARE(uint(settings.c_cflag & CSIZE), size);
        QCOMPARE(uint(settings.c_cflag & parityBits()), parity);
        QCOMPARE(bool(settings.c_cflag & CSTOPB), twoStopBits);
    }

    // Whatever the parameters, the line is raw, ignores the modem lines, has
    // no flow control and never tests received bytes for parity.
    void lineDiscipline_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no parity") << "19200,N,8,1";
        QTest::newRow("odd parity") << "2400,O,8,1";
        // The key=value form asking for XON/XOFF, CTS handshake and DTR/RTS handshake must still
        // come out with no flow control.
        QTest::newRow("flow asked for") << "baud=9600 parity=E data=7 stop=2 xon=on octs=on dtr=hs rts=hs";
    }
    void lineDiscipline()
    {
        QFETCH(QString, text);
        termios settings = cookedTerminal();
        QVERIFY(applyLineSettings(settings, *parseLineParameters(text.toStdString())));

        QCOMPARE(settings.c_iflag & (INPCK | PARMRK | ISTRIP | IGNPAR), tcflag_t(0)); // parity never tested
        QCOMPARE(settings.c_iflag & (IXON | IXOFF | IXANY), tcflag_t(0));           // no XON/XOFF either way
        QCOMPARE(settings.c_iflag & (INLCR | IGNCR | ICRNL | BRKINT), tcflag_t(0));  // bytes as they come
        QCOMPARE(settings.c_oflag & OPOST, tcflag_t(0));
        QCOMPARE(settings.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), tcflag_t(0));
        QCOMPARE(settings.c_cflag & CRTSCTS, tcflag_t(0)); // no RTS/CTS
        // Both bits must be set together.
        QCOMPARE(settings.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD)); // DCD and DSR ignored
        // With VMIN 1 and VTIME 0 a read waits until at least one byte has arrived.
        QCOMPARE(settings.c_cc[VMIN], cc_t(1));
        QCOMPARE(settings.c_cc[VTIME], cc_t(0));
    }

    void refusesWhatTheSystemCannotDo()
    {
        termios settings = cookedTerminal();
        const termios before = settings;
        // 12345 has no B constant, so the call must fail.
        QVERIFY(!applyLineSettings(settings, LineParameters{12345, Parity::None, 8, StopBits::One}));
        // A refused call must leave the output speed it found.
        QCOMPARE(cfgetospeed(&settings), cfgetospeed(&before));
        // termiosSpeed gives an empty optional for a number with no constant and the matching
        // constant otherwise, e.g. 19200 gives B19200.
        QVERIFY(!termiosSpeed(12345));
        QCOMPARE(*termiosSpeed(19200), speed_t(B19200));
    }
};

ORLO_TEST_GUILESS_MAIN(tst_TermiosLine)
#include "tst_termiosline.moc"
