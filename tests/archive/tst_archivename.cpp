/*
 * Checks the two functions that name archive copies. fileNamePart turns a port name into a file
 * name part. archiveFileName joins the download's end time to the second, that part and a counter
 * into a .qvl name.
 */
#include "archive/archivename.h"
#include "common/testenv.h"

#include <QtTest>

class tst_ArchiveName : public QObject
{
    Q_OBJECT
private slots:
    void portAsFileNamePart_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("part");
        QTest::newRow("Windows port") << "COM1" << "COM1";
        QTest::newRow("Linux pseudo-terminal") << "/dev/pts/4" << "dev_pts_4";
        QTest::newRow("Linux adapter") << "/dev/ttyUSB0" << "dev_ttyUSB0";
        QTest::newRow("Windows device path") << "\\\\.\\COM10" << "COM10";
        QTest::newRow("every reserved character") << "a<b>c:d\"e/f\\g|h?i*j" << "a_b_c_d_e_f_g_h_i_j";
        // Each reserved character becomes _, and a run of them becomes a single _.
        QTest::newRow("a run becomes one _") << "a:/\\b" << "a_b";
        QTest::newRow("control characters") << QString("a\tb\x7f" "c") << "a_b_c";
        // Trailing dots and blanks are dropped.
        QTest::newRow("trailing dot and blank") << "COM1. " << "COM1";
        QTest::newRow("non-ASCII kept") << QString::fromUtf8("Gerät 1") << QString::fromUtf8("Gerät 1");
        // When nothing is left, the part falls back to port.
        QTest::newRow("nothing left") << "/" << "port";
        QTest::newRow("empty") << "" << "port";
    }
    void portAsFileNamePart()
    {
        QFETCH(QString, port);
        QFETCH(QString, part);
        QCOMPARE(fileNamePart(port), part);
    }

    void nameFromLocalTimeAndPort_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("name");
        // Counter 1 adds nothing; from 2 on, _ and the counter go before the extension.
        QTest::newRow("first") << 1 << "2026-12-13_14-05-33_COM1.qvl";
        QTest::newRow("taken once") << 2 << "2026-12-13_14-05-33_COM1_2.qvl";
        QTest::newRow("taken often") << 12 << "2026-12-13_14-05-33_COM1_12.qvl";
    }
    void nameFromLocalTimeAndPort()
    {
        QFETCH(int, counter);
        QFETCH(QString, name);
        // The 999 ms are dropped, not rounded up to the next second.
        const QDateTime end(QDate(2026, 12, 13), QTime(14, 5, 33, 999));
        QCOMPARE(archiveFileName(end, QStringLiteral("COM1"), counter), name);
    }
};

ORLO_TEST_GUILESS_MAIN(tst_ArchiveName)
#include "tst_archivename.moc"
