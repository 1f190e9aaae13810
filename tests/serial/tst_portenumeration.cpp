// Stable names of USB adapters: the link in /dev/serial/by-id that leads to
// a device, looked up in a folder of links made for the test.
#include "common/testenv.h"
#include "serial/portenumeration.h"
#include "simulator/pseudoterminal.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_PortEnumeration : public QObject
{
    Q_OBJECT
private slots:
    void stablePathLeadsToTheDevice()
    {
        PseudoTerminal adapter, other;
        QVERIFY2(adapter.isOpen() && other.isOpen(), qPrintable(adapter.errorString()));
        QTemporaryDir byId;
        const QString folder = byId.path();
        // udev's links are relative ("../../ttyUSB0"); an absolute one reads the same.
        QVERIFY(QFile::link(other.slavePath(), folder + "/usb-Other_Maker-if00-port0"));
        QVERIFY(QFile::link(adapter.slavePath(), folder + "/usb-FTDI_FT232R_A50285BI-if00-port0"));
        QVERIFY(QFile::link(folder + "/gone", folder + "/usb-Unplugged-if00-port0"));

        QCOMPARE(stablePathOf(adapter.slavePath(), folder), folder + "/usb-FTDI_FT232R_A50285BI-if00-port0");
        QCOMPARE(stablePathOf(other.slavePath(), folder), folder + "/usb-Other_Maker-if00-port0");
        // Asked through a link itself: the same device.
        QCOMPARE(stablePathOf(folder + "/usb-Other_Maker-if00-port0", folder), folder + "/usb-Other_Maker-if00-port0");
    }

    void noStablePath()
    {
        PseudoTerminal linked, unlinked;
        QVERIFY2(linked.isOpen() && unlinked.isOpen(), qPrintable(linked.errorString()));
        QTemporaryDir byId;
        QVERIFY(QFile::link(linked.slavePath(), byId.path() + "/usb-FTDI-if00-port0"));

        QCOMPARE(stablePathOf(unlinked.slavePath(), byId.path()), QString()); // a built-in port, say
        QCOMPARE(stablePathOf(linked.slavePath(), "/nonexistent/by-id"), QString()); // no USB adapter plugged in
        QCOMPARE(stablePathOf("/dev/ttyNOSUCH9", byId.path()), QString());
    }
};

ORLO_TEST_GUILESS_MAIN(tst_PortEnumeration)
#include "tst_portenumeration.moc"
