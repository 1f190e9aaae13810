/*
 * Tests PortChoices, which builds the items of a port list and of a parameter list from the
 * detected serial ports and the stored setting. Each row is compared as "text=value" strings. In
 * every port row the eight fixed names COM1 to COM8 come first, detected ports follow, and a
 * stored value that no item carries is added last. A detected port is shown by its device name,
 * with " – " and its description where there is one, and stored by its stable path where there is
 * one, else by its device name. Every row also checks that indexOf finds the stored value.
 */
#include "common/testenv.h"
#include "dialogs/portchoices.h"

#include <QtTest>

namespace {
// The names that begin every port list, whatever was detected.
const QStringList Fixed{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};

// "text=value" per item, so a row reads as the list the user sees.
QStringList shown(const QList<ChoiceItem> &items)
{
    QStringList result;
    for (const ChoiceItem &item : items)
        result << item.text + "=" + item.value;
    return result;
}

// Expected items for ports with no description or stable path, whose text and value are the same
// string.
QStringList same(const QStringList &names)
{
    QStringList result;
    for (const QString &name : names)
        result << name + "=" + name;
    return result;
}
} // namespace

class tst_PortChoices : public QObject
{
    Q_OBJECT
private slots:
    void ports_data()
    {
        QTest::addColumn<PortNaming>("naming");
        QTest::addColumn<QList<DetectedPort>>("detected");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("expected");

        // COM1 is among the fixed names, so a stored COM1 adds nothing.
        QTest::newRow("nothing detected") << PortNaming::Unix << QList<DetectedPort>{} << "COM1" << same(Fixed);
        // An empty description leaves the bare device name as text, with no separator.
        QTest::newRow("adapters follow COM8, described, bare value")
            << PortNaming::Unix
            << QList<DetectedPort>{{"/dev/ttyUSB0", "FT232R USB UART"}, {"/dev/ttyACM0", ""}} << "COM1"
            << same(Fixed) + QStringList{"/dev/ttyUSB0 \u2013 FT232R USB UART=/dev/ttyUSB0", "/dev/ttyACM0=/dev/ttyACM0"};
        // ttyS0 and ttyS7 are taken as COM1 and COM8 and add no row; ttyS8 lies beyond the eight
        // and is listed as a port of its own.
        QTest::newRow("ttyS0 to ttyS7 are COM1 to COM8")
            << PortNaming::Unix << QList<DetectedPort>{{"/dev/ttyS0", ""}, {"/dev/ttyS7", ""}, {"/dev/ttyS8", ""}}
            << "COM1" << same(Fixed) + same({"/dev/ttyS8"});
        // Only the exact names ttyS0 to ttyS7 map to COM names; anything merely starting with ttyS
        // is listed as a separate port.
        QTest::newRow("ttyS lookalikes are other ports")
            << PortNaming::Unix << QList<DetectedPort>{{"/dev/ttyS1x", ""}, {"/dev/ttySAC0", ""}} << "COM1"
            << same(Fixed) + same({"/dev/ttyS1x", "/dev/ttySAC0"});
        // Index 2 is COM3: on Windows a detected fixed port gets its description in its own place
        // rather than a second row.
        QStringList windowsCom3 = same(Fixed);
        windowsCom3[2] = "COM3 \u2013 USB Serial Port=COM3";
        // COM12 lies beyond the fixed eight, so it follows them with its description.
        QTest::newRow("windows adapter on COM3 described in place")
            << PortNaming::Windows
            << QList<DetectedPort>{{"COM3", "USB Serial Port"}, {"COM12", "Prolific USB-to-Serial"}} << "COM1"
            << windowsCom3 + QStringList{"COM12 \u2013 Prolific USB-to-Serial=COM12"};
        // A description equal to the port name is dropped, so COM9 shows its name alone.
        QTest::newRow("windows: description that repeats the name")
            << PortNaming::Windows << QList<DetectedPort>{{"COM9", "COM9"}} << "COM1" << same(Fixed) + same({"COM9"});
        // On Unix a detected COM3 neither describes the fixed COM3 nor adds a row.
        QTest::newRow("windows: COM names on unix are other ports")
            << PortNaming::Unix << QList<DetectedPort>{{"COM3", ""}} << "COM1" << same(Fixed);
        // Identical reports are merged into one row.
        QTest::newRow("a port reported twice is listed once")
            << PortNaming::Unix << QList<DetectedPort>{{"/dev/ttyUSB0", "A"}, {"/dev/ttyUSB0", "A"}} << "COM1"
            << same(Fixed) + QStringList{"/dev/ttyUSB0 \u2013 A=/dev/ttyUSB0"};
        // The stored COM12 was neither fixed nor detected, so it comes after the detected ports.
        QTest::newRow("stored port not listed is added")
            << PortNaming::Unix << QList<DetectedPort>{{"/dev/ttyUSB0", ""}} << "COM12"
            << same(Fixed) + same({"/dev/ttyUSB0", "COM12"});
        QTest::newRow("stored adapter not plugged in is added")
            << PortNaming::Unix << QList<DetectedPort>{} << "/dev/ttyUSB1" << same(Fixed) + same({"/dev/ttyUSB1"});
        QTest::newRow("stored detected adapter is not added twice")
            << PortNaming::Unix << QList<DetectedPort>{{"/dev/ttyUSB0", "X"}} << "/dev/ttyUSB0"
            << same(Fixed) + QStringList{"/dev/ttyUSB0 \u2013 X=/dev/ttyUSB0"};
        // The text shows the device name, the value carries the stable path, so a setting survives
        // the device being renumbered.
        QTest::newRow("adapter with a stable path: shown by its device, stored by the path")
            << PortNaming::Unix
            << QList<DetectedPort>{{"/dev/ttyUSB0", "FT232R USB UART", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"},
                   {"/dev/ttyACM0", "", "/dev/serial/by-id/usb-Arduino-if00"}}
            << "COM1"
            << same(Fixed)
                + QStringList{"/dev/ttyUSB0 \u2013 FT232R USB UART=/dev/serial/by-id/usb-FTDI_FT232R-if00-port0",
                    "/dev/ttyACM0=/dev/serial/by-id/usb-Arduino-if00"};
        // A stored stable path matches the detected adapter's value, so no row is added.
        QTest::newRow("stored stable path of a detected adapter")
            << PortNaming::Unix << QList<DetectedPort>{{"/dev/ttyUSB1", "X", "/dev/serial/by-id/usb-X-port0"}}
            << "/dev/serial/by-id/usb-X-port0"
            << same(Fixed) + QStringList{"/dev/ttyUSB1 \u2013 X=/dev/serial/by-id/usb-X-port0"};
        // A stored device name no longer equals the adapter's value, which is now its stable path,
        // so it gets a row of its own and stays selectable.
        QTest::newRow("device name stored before the stable path was offered is kept")
            << PortNaming::Unix << QList<DetectedPort>{{"/dev/ttyUSB0", "X", "/dev/serial/by-id/usb-X-port0"}}
            << "/dev/ttyUSB0"
            << same(Fixed) + QStringList{"/dev/ttyUSB0 \u2013 X=/dev/serial/by-id/usb-X-port0"}
                + same({"/dev/ttyUSB0"});
        QTest::newRow("stable path of an adapter not plugged in")
            << PortNaming::Unix << QList<DetectedPort>{} << "/dev/serial/by-id/usb-X-port0"
            << same(Fixed) + same({"/dev/serial/by-id/usb-X-port0"});
        // The stored value is compared as written: /dev/ttyS0 does not match the fixed COM1 it
        // maps to, so it is added.
        QTest::newRow("stored device path of COM1 kept as written")
            << PortNaming::Unix << QList<DetectedPort>{{"/dev/ttyS0", ""}} << "/dev/ttyS0"
            << same(Fixed) + same({"/dev/ttyS0"});
        // Matching is case-sensitive even on Windows, so com2 becomes an extra row.
        QTest::newRow("stored name differs in case only")
            << PortNaming::Windows << QList<DetectedPort>{} << "com2" << same(Fixed) + same({"com2"});
    }
    void ports()
    {
        QFETCH(PortNaming, naming);
        QFETCH(QList<DetectedPort>, detected);
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        const QList<ChoiceItem> items = PortChoices::ports(detected, stored, naming);
        QCOMPARE(shown(items), expected);
        // In every row the stored value has an item, so the list can always show the current
        // setting.
        QVERIFY(PortChoices::indexOf(items, stored) >= 0);
    }

    void parameters_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("expected");
        // The offered parameter strings in the order the list shows them.
        const QStringList offered{"19200,N,8,1", "1200,N,8,2", "19200,N,8,2", "1200,N,8,1", "2400,O,8,1"};
        QTest::newRow("listed") << "1200,N,8,1" << same(offered);
        QTest::newRow("written elsewhere") << "9600,E,7,1" << same(offered) + same({"9600,E,7,1"});
        // A leading blank makes the string differ from the offered one, so it is appended
        // unchanged.
        QTest::newRow("listed one with a blank is another") << " 2400,O,8,1" << same(offered) + same({" 2400,O,8,1"});
        // Even an empty stored string is appended as an item, so indexOf finds it.
        QTest::newRow("empty") << "" << same(offered) + same({""});
    }
    void parameters()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        const QList<ChoiceItem> items = PortChoices::parameters(stored);
        QCOMPARE(shown(items), expected);
        QVERIFY(PortChoices::indexOf(items, stored) >= 0);
    }
};

ORLO_TEST_GUILESS_MAIN(tst_PortChoices)
#include "tst_portchoices.moc"
