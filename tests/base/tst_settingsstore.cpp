/*
 * Checks the settings helpers against the raw QSettings store. ReadSetting gives back its default,
 * as text, for an absent key, and returns any written value unchanged. WriteSetting stores under
 * the group "Settings" of the user-scope native store named by the test organisation and
 * "Orlo-Stelvo". Reads go to the store each time. The last test checks the state that
 * resetAppState leaves.
 */
#include "base/appstate.h"
#include "base/settingsstore.h"
#include "common/testenv.h"

#include <QSettings>
#include <QtTest>

class tst_SettingsStore : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init before each test function, so every test and every data row starts from an
    // empty store.
    void init() { TestEnvironment::clearSettings(); }

    void absentKeyGivesDefault()
    {
        QCOMPARE(ReadSetting("ComPort", "COM1"), QString("COM1"));
        QCOMPARE(ReadSetting("MainLeft", 1000), QString("1000"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "COM3";
        // Must read back as empty and not as "default": a key that holds the empty text counts as
        // present.
        QTest::newRow("empty stays empty") << "";
        QTest::newRow("blanks kept") << "  2400,O,8,1 ";
        QTest::newRow("umlauts") << "Müller & Söhne";
        QTest::newRow("number") << "-1440";
    }
    void roundTrip()
    {
        QFETCH(QString, value);
        WriteSetting("CpyName", value);
        QCOMPARE(ReadSetting("CpyName", "default"), value);
    }

    void storedUnderProgramTitleAndSection()
    {
        WriteSetting("ComPort", "COM4");
        QSettings raw(
            QSettings::NativeFormat, QSettings::UserScope, TestEnvironment::settingsOrganisation(), "Orlo-Stelvo");
        QCOMPARE(raw.value("Settings/ComPort").toString(), QString("COM4"));
#ifdef Q_OS_WIN
        // The registry, under a key of this test process's own; the program's
        // own key is the title twice.
        QCOMPARE(settingsLocation(),
            "\\HKEY_CURRENT_USER\\Software\\" + TestEnvironment::settingsOrganisation() + "\\Orlo-Stelvo");
        QVERIFY(TestEnvironment::settingsOrganisation() != "Orlo-Stelvo");
        // An empty organisation gives the program's own location; the test organisation is set
        // again at once so the later steps keep to the test's key.
        setSettingsOrganisationForTesting(QString());
        const QString programs = settingsLocation();
        setSettingsOrganisationForTesting(TestEnvironment::settingsOrganisation());
        QCOMPARE(programs, QString("\\HKEY_CURRENT_USER\\Software\\Orlo-Stelvo\\Orlo-Stelvo"));
#else
        QCOMPARE(settingsLocation(), raw.fileName());
        QVERIFY2(raw.fileName().startsWith(TestEnvironment::root()), qPrintable(raw.fileName()));
#endif
    }

    void noCaching()
    {
        WriteSetting("CpyAdd", "one");
        QSettings(QSettings::NativeFormat, QSettings::UserScope, TestEnvironment::settingsOrganisation(), "Orlo-Stelvo")
            .setValue("Settings/CpyAdd", "two");
        // The value that a second QSettings wrote after WriteSetting must win, which holds only if
        // ReadSetting reads the store again rather than keeping what it wrote.
        QCOMPARE(ReadSetting("CpyAdd", ""), QString("two"));
    }

    void appStateStartsAsDesigned()
    {
        resetAppState();
        const AppState &s = appState();
        QCOMPARE(s.LangOffset, qint16(0));
        QCOMPARE(s.DataUnsaved, FlagFalse);
        QCOMPARE(s.NoData, FlagFalse);
        QCOMPARE(s.DialogOk, FlagFalse);
        QCOMPARE(s.PrintSelection, qint16(0));
        QVERIFY(s.CurrentFile.isEmpty() && s.PrinterName.isEmpty() && s.LineBuffer.isEmpty());
        QVERIFY(s.PortHandle == InvalidPortHandle);
        QCOMPARE(FlagTrue, qint16(-1));
    }
};

ORLO_TEST_GUILESS_MAIN(tst_SettingsStore)
#include "tst_settingsstore.moc"
