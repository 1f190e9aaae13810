// A settings file damaged as a whole, or edited by hand: the program still
// starts, with the defaults for whatever it cannot read, and its next write
// leaves a sound file behind.
#include "app/frmmain.h"
#include "base/appstate.h"
#include "base/portsettings.h"
#include "base/settingsstore.h"
#include "common/testenv.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QtTest>

namespace {
// Converts twips to pixels at 96 per inch (1440 twips per inch): 1000 twips give 66.67, rounded to
// 67, and 6500 give 433.33, rounded to 433.
int px(int twips)
{
    return qRound(twips * 96.0 / 1440);
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed makes every run write the same 4096 bytes, so a failing row can be repeated.
    QRandomGenerator generator(20070101);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

QString settingsFile()
{
    return TestEnvironment::root() + QStringLiteral("/config/Orlo-Stelvo/Orlo-Stelvo.conf");
}
} // namespace

class tst_GarbageSettings : public QObject
{
    Q_OBJECT
private slots:
    // Each row starts from no settings file and a fresh application state, so one row's damage and
    // the settings the window writes on closing never reach the next row.
    void init()
    {
        TestEnvironment::clearSettings();
        resetAppState();
    }

    void damagedFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("portPanel");
        QTest::addColumn<QString>("download"); // the port and parameters a download uses
        const QString defaults = QStringLiteral("COM1:19200,N,8,2");
        const QString downloadDefaults = defaults;
        QTest::newRow("random bytes") << randomBytes(4096) << defaults << downloadDefaults;
        QTest::newRow("zero bytes") << QByteArray(1024, '\0') << defaults << downloadDefaults;
        // Our own keys hold typed values (a variant, a byte array, a rectangle, a size), and the
        // file ends with invalid bytes and a group header that is never closed.
        QTest::newRow("our keys holding values of other kinds") << QByteArray(
            "[Settings]\n"
            "MainLeft=@Variant(\\0\\0\\0\\x13\\0\\0\\0\\x1\\0\\0\\0\\x2\\0\\0\\0\\x3\\0\\0\\0\\x4)\n"
            "MainWidth=@ByteArray(wide)\n"
            "ComPort=@Variant(\\xff\\xff\\xff\\xff)\n"
            "Parameters=@Rect(1 2 3 4)\n"
            "WorkDir=@Size(3 4)\n"
            "\xff\xfe[Settings\n") << defaults << downloadDefaults;
        // A comma outside quotes makes a list of the value.
        QTest::newRow("hand-edited, without quotes")
            << QByteArray("[Settings]\nComPort=/dev/ttyUSB0\nParameters=9600,E,7,1\nMainTop=\n")
            << QStringLiteral("/dev/ttyUSB0:9600,E,7,1") << QStringLiteral("/dev/ttyUSB0:9600,E,7,1");
    }
    void damagedFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, portPanel);
        QFETCH(QString, download);
        // Confirms that the file written below is the one QSettings reads; otherwise the rows
        // would pass against an untouched default file.
        QCOMPARE(QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orlo-Stelvo", "Orlo-Stelvo").fileName(),
            settingsFile());
        QVERIFY(QDir().mkpath(QFileInfo(settingsFile()).path()));
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), content.size());
        file.close();

        // Each key reads back as the caller's default, whether its stored value cannot be read or
        // it is absent.
        for (const char *key : { "MainLeft", "MainWidth", "WorkDir", "Secret", "CpyName", "CpyAdd" })
            QCOMPARE(ReadSetting(QString::fromLatin1(key), "default"), QStringLiteral("default"));
        {
            // The window is scoped so that it is destroyed, and its placement written, before the
            // file is read back.
            frmMain window;
            QCOMPARE(window.portPanel(), portPanel);
            QCOMPARE(window.pos(), QPoint(px(1000), px(1000)));
            QCOMPARE(window.size(), QSize(px(6500), px(6500)));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(window.close());
        }
        // Read after the window has gone, so this checks the port and parameters that stay in
        // force for a download.
        QCOMPARE(portNameInForce() + QLatin1Char(':') + lineParametersInForce(), download);
        // The placement written on closing is read back as written.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Orlo-Stelvo", "Orlo-Stelvo");
        // NoError here means the file the program wrote parses without error.
        QCOMPARE(settings.status(), QSettings::NoError);
        bool ok = false;
        // The ok flag requires MainWidth to be stored as an integer, not merely to convert to one
        // that is greater than zero.
        QVERIFY(ReadSetting("MainWidth", 0).toInt(&ok) > 0 && ok);
        frmMain again;
        QCOMPARE(again.size(), QSize(px(6500), px(6500)));
    }
};

ORLO_TEST_MAIN(tst_GarbageSettings)
#include "tst_garbagesettings.moc"
