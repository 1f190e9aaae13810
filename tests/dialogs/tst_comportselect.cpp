/*
 * Tests the port settings dialog (ComPortSelect) and the override dialog it opens (FrmSecret).
 * They cover the defaults, the two fixed lists, when a choice is stored (when focus leaves a list,
 * or on OK), detected adapters listed after COM8, and values written elsewhere surviving. They
 * also cover the override text shown in the main window's port panel, the missing close and size
 * buttons, layout and fonts, tab order and German texts. Before each test, init clears stored
 * settings and application state and installs a FakeDesktop that reports no detected ports.
 * PortDialog looks up the controls of an open dialog by object name.
 */
#include "app/frmmain.h"
#include "base/appstate.h"
#include "common/fakedesktop.h"
#include "common/testenv.h"
#include "dialogs/comportselect.h"
#include "dialogs/dialogfont.h"
#include "dialogs/frmsecret.h"
#include "common/dialogtesting.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The controls of an open port settings dialog.
struct PortDialog
{
    // Must stay the first member: the references below are initialised from it, and members are
    // initialised in declaration order.
    QDialog &window;
    QComboBox &ports = control<QComboBox>(window, "Combo1");
    QComboBox &parameters = control<QComboBox>(window, "Combo2");
    QPushButton &ok = control<QPushButton>(window, "OKButton");
    QLabel &portLabel = control<QLabel>(window, "Label1");
    QLabel &parameterLabel = control<QLabel>(window, "Label2");

    // Sends Tab to whichever widget has the focus now, so repeated calls walk the dialog's tab
    // order from wherever the focus is.
    void tab() { QTest::keyClick(window.focusWidget(), Qt::Key_Tab); }
    void pressOk() { QTest::mouseClick(&ok, Qt::LeftButton); }
};
} // namespace

class tst_ComPortSelect : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function, so stored settings, application state and the fake desktop
    // of one test never reach the next.
    void init()
    {
        TestEnvironment::clearSettings();
        resetAppState();
        // No adapters beyond COM1..COM8 unless a test plugs some in.
        m_desktop = std::make_unique<FakeDesktop>();
        // An empty list means the port list holds only its eight fixed COM entries.
        m_desktop->answerPorts = [] { return QList<DetectedPort> {}; };
    }

    // Runs after every test function; dropping the fake desktop here means each test's init
    // installs a new one.
    void cleanup() { m_desktop.reset(); }

    // A fresh account opens on COM1 with the third parameter item, and OK has the focus. Pressing
    // OK straight away must leave all three keys unwritten, not store the defaults.
    void freshAccountOkAtOnceStoresNothing()
    {
        ComPortSelect dialog;
        PortDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        QCOMPARE(d.ports.currentText(), QString("COM1"));
        QCOMPARE(d.parameters.currentText(), QString("19200,N,8,2"));
        QCOMPARE(dialog.focusWidget(), &d.ok);
        d.pressOk();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        for (const char *key : { "ComPort", "Parameters", "Secret" })
            QVERIFY2(!settingExists(key), key);
    }

    // The default 19200,N,8,2 is the third item, not the first, so defaults cannot be taken from
    // index 0.
    void listsOfferTheDesignedItems()
    {
        ComPortSelect dialog;
        PortDialog d { dialog };
        QStringList ports, parameters;
        for (int i = 0; i < d.ports.count(); ++i)
            ports << d.ports.itemText(i);
        for (int i = 0; i < d.parameters.count(); ++i)
            parameters << d.parameters.itemText(i);
        QCOMPARE(ports, QStringList({ "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8" }));
        QCOMPARE(parameters, QStringList({ "19200,N,8,1", "1200,N,8,2", "19200,N,8,2", "1200,N,8,1", "2400,O,8,1" }));
    }

    // Each list stores when the focus leaves it for another control, and only then.
    void choiceStoredWhenListLosesFocus()
    {
        ComPortSelect dialog;
        PortDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        d.tab(); // OK -> port list
        QCOMPARE(dialog.focusWidget(), &d.ports);
        // Down moves COM1 to COM2. Nothing is stored yet because the list still holds the focus.
        QTest::keyClick(&d.ports, Qt::Key_Down);
        QCOMPARE(d.ports.currentText(), QString("COM2"));
        QVERIFY(!settingExists("ComPort"));
        d.tab(); // -> parameter list
        QCOMPARE(dialog.focusWidget(), &d.parameters);
        // Only after Tab has moved the focus away does COM2 appear in the settings.
        QCOMPARE(ReadSetting("ComPort", ""), QString("COM2"));
        QTest::keyClick(&d.parameters, Qt::Key_Down);
        QVERIFY(!settingExists("Parameters"));
        d.pressOk();
        // Down moved the parameters from index 2 (19200,N,8,2) to index 3. Clicking OK takes the
        // focus from the list, and that stores the new value.
        QCOMPARE(ReadSetting("Parameters", ""), QString("1200,N,8,1"));
        QVERIFY(!dialog.isVisible());
    }

    // Opening and closing the popup moves focus into the popup view and back. That must not count
    // as leaving the list: nothing is stored until OK.
    void openingTheListIsNotLeavingIt()
    {
        ComPortSelect dialog;
        PortDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        d.tab();
        QTest::keyClick(&d.ports, Qt::Key_Down);
        d.ports.showPopup();
        QTRY_VERIFY(d.ports.view()->isVisible());
        d.ports.hidePopup();
        QTRY_VERIFY(!d.ports.view()->isVisible());
        QVERIFY(!settingExists("ComPort"));
        d.pressOk();
        QCOMPARE(ReadSetting("ComPort", ""), QString("COM2"));
    }

    // OK pressed by the keyboard while a list holds the focus still stores it.
    void okWhileListHoldsFocusStoresIt()
    {
        ComPortSelect dialog;
        PortDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        d.tab();
        d.tab();
        QTest::keyClick(&d.parameters, Qt::Key_End);
        // click() fires the button without taking the focus from the parameter list. So the value
        // must be stored on accepting, not by a focus change.
        d.ok.click();
        QCOMPARE(ReadSetting("Parameters", ""), QString("2400,O,8,1"));
        QCOMPARE(ReadSetting("ComPort", ""), QString("COM1")); // left on the way, unchanged
        QVERIFY(!dialog.isVisible());
    }

    // Goes through the main window's menu. The two Downs go from COM1 to COM3. The panel shows
    // port, colon, parameters, and the parameters stay at the default because none were stored.
    void pickedPortShowsInPanelAfterClosing()
    {
        frmMain main;
        bool missed = false;
        // The handler is registered before the menu call opens the dialog. The test checks
        // afterwards that missed is still false.
        answerNextWindow<ComPortSelect>(
            [](ComPortSelect &dialog) {
                PortDialog d { dialog };
                d.tab();
                QTest::keyClick(&d.ports, Qt::Key_Down);
                QTest::keyClick(&d.ports, Qt::Key_Down);
                d.pressOk();
            },
            &missed);
        main.mnuCOMPort_Click();
        QVERIFY(!missed);
        QCOMPARE(ReadSetting("ComPort", ""), QString("COM3"));
        QCOMPARE(main.portPanel(), QString("COM3:19200,N,8,2"));
    }

    // The panel expected in each row is the port, a colon, then the typed override if it has a
    // non-blank character, otherwise the default parameters. For example, "   " is stored verbatim
    // (see the Secret comparison below), yet the panel reads COM1:19200,N,8,2.
    void override_data()
    {
        QTest::addColumn<QVariant>("before"); // null: never stored
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("panel");
        QTest::newRow("typed on a fresh account") << QVariant() << "2400,O,8,1"
                                                  << "COM1:2400,O,8,1";
        QTest::newRow("leading blank kept") << QVariant() << " 1200,N,8,1"
                                            << "COM1: 1200,N,8,1";
        QTest::newRow("blanks only turn it off") << QVariant("2400,O,8,1") << "   "
                                                 << "COM1:19200,N,8,2";
        QTest::newRow("emptied turns it off") << QVariant("2400,O,8,1") << ""
                                              << "COM1:19200,N,8,2";
        QTest::newRow("any text") << QVariant("x") << "9600,E,7,1 fast"
                                  << "COM1:9600,E,7,1 fast";
    }
    void override()
    {
        QFETCH(QVariant, before);
        QFETCH(QString, typed);
        QFETCH(QString, panel);
        // A null before leaves Secret unwritten, so the override field should open empty.
        if (!before.isNull())
            WriteSetting("Secret", before.toString());
        frmMain main;
        bool missed = false;
        QString shownAtOpening, listAfterwards, secretTitle;
        bool okHadFocus = false;
        answerNextWindow<ComPortSelect>(
            [&](ComPortSelect &dialog) {
                PortDialog d { dialog };
                // Nested handler: it is registered from inside the port dialog's handler, before
                // the double click on the parameter label opens the override. Both handlers share
                // one missed flag.
                answerNextWindow<FrmSecret>(
                    [&](FrmSecret &secret) {
                        auto &text = control<QLineEdit>(secret, "Text1");
                        shownAtOpening = text.text();
                        secretTitle = secret.windowTitle();
                        okHadFocus = secret.focusWidget() == &control<QPushButton>(secret, "OkClick");
                        // Clicking, selecting all and Delete clear the old text, so typed replaces
                        // it rather than being appended.
                        QTest::mouseClick(&text, Qt::LeftButton);
                        text.selectAll();
                        QTest::keyClick(&text, Qt::Key_Delete);
                        QTest::keyClicks(&text, typed);
                        QTest::mouseClick(&control<QPushButton>(secret, "OkClick"), Qt::LeftButton);
                    },
                    &missed);
                QTest::mouseDClick(&d.parameterLabel, Qt::LeftButton);
                // Read after the override has closed: the list itself must not change because of
                // it.
                listAfterwards = d.parameters.currentText();
                d.pressOk();
            },
            &missed);
        main.mnuCOMPort_Click();
        QVERIFY(!missed);
        QCOMPARE(shownAtOpening, before.toString());
        QCOMPARE(secretTitle, QString("Secret Form"));
        QVERIFY(okHadFocus);
        QCOMPARE(ReadSetting("Secret", "absent"), typed);
        QCOMPARE(listAfterwards, QString("19200,N,8,2"));
        QCOMPARE(main.portPanel(), panel);
        // The override lives only under Secret. Parameters stays unwritten, because the parameter
        // list was never left.
        QVERIFY(!settingExists("Parameters"));
    }

    // Each value lies outside the fixed lists: a higher COM number, a device path, other
    // parameters, or an empty string. Each must be shown as current and written back unchanged.
    void valueWrittenElsewhereSurvivesOk_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("port") << "ComPort"
                              << "COM12";
        QTest::newRow("device path") << "ComPort"
                                     << "/dev/ttyUSB3";
        QTest::newRow("parameters") << "Parameters"
                                    << "9600,E,7,1";
        QTest::newRow("empty parameters") << "Parameters"
                                          << "";
    }
    void valueWrittenElsewhereSurvivesOk()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        WriteSetting(key, value);
        ComPortSelect dialog;
        PortDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        // Picks the list that belongs to the row's key, so a single test body serves both keys.
        QComboBox &list = key == "ComPort" ? d.ports : d.parameters;
        QCOMPARE(list.currentText(), value);
        d.tab();
        d.tab(); // both lists left
        d.pressOk();
        QCOMPARE(ReadSetting(key, "absent"), value);
    }

    // A detected adapter shows as path, en dash, description, but only its bare path is stored.
    void detectedPortsFollowCom8AndStoreBareName()
    {
        QList<DetectedPort> detected { { "/dev/ttyUSB0", "FT232R USB UART" } };
        m_desktop->answerPorts = [&detected] { return detected; };
        {
            ComPortSelect dialog;
            PortDialog d { dialog };
            QVERIFY(showAndActivate(dialog));
            // Eight fixed COM entries plus the one detected adapter.
            QCOMPARE(d.ports.count(), 9);
            QCOMPARE(d.ports.itemText(7), QString("COM8"));
            QCOMPARE(d.ports.itemText(8), QString("/dev/ttyUSB0 \u2013 FT232R USB UART"));
            d.tab();
            QTest::keyClick(&d.ports, Qt::Key_End);
            d.pressOk();
            QCOMPARE(ReadSetting("ComPort", ""), QString("/dev/ttyUSB0"));
        }
        // Plugged in meanwhile: the next opening lists it.
        detected.append(DetectedPort { "/dev/ttyACM0", "" });
        ComPortSelect dialog;
        PortDialog d { dialog };
        // Not shown, only constructed: the list is filled when the dialog is made. The adapter
        // without a description shows as its bare path, and the stored path selects its earlier
        // entry.
        QCOMPARE(d.ports.count(), 10);
        QCOMPARE(d.ports.itemText(9), QString("/dev/ttyACM0"));
        QCOMPARE(d.ports.currentText(), QString("/dev/ttyUSB0 \u2013 FT232R USB UART"));
    }

    // The count of 10 is eight COM entries, the adapter at index 8, and the stored /dev/ttyUSB0 at
    // index 9. The adapter is offered under its stable path, so the older stored value does not
    // match it. Up moves from index 9 to the adapter, which is stored under its stable path.
    void adapterStoredByItsStablePath()
    {
        // Stored before adapters were offered by stable paths: the old value
        // stays chosen until the user picks the adapter again.
        WriteSetting("ComPort", "/dev/ttyUSB0");
        const QString byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
        m_desktop->answerPorts = [byId] { return QList<DetectedPort> { { "/dev/ttyUSB0", "FT232R USB UART", byId } }; };
        ComPortSelect dialog;
        PortDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        QCOMPARE(d.ports.count(), 10);
        QCOMPARE(d.ports.itemText(8), QString("/dev/ttyUSB0 \u2013 FT232R USB UART"));
        QCOMPARE(d.ports.currentText(), QString("/dev/ttyUSB0"));
        d.tab();
        QTest::keyClick(&d.ports, Qt::Key_Up);
        d.pressOk();
        QCOMPARE(ReadSetting("ComPort", ""), byId);
    }

    // Runs the same checks on the port dialog and on the override dialog.
    void closesOnlyThroughOk_data()
    {
        QTest::addColumn<bool>("secret");
        QTest::newRow("port settings") << false;
        QTest::newRow("override") << true;
    }
    void closesOnlyThroughOk()
    {
        QFETCH(bool, secret);
        std::unique_ptr<QDialog> dialog;
        if (secret)
            dialog = std::make_unique<FrmSecret>();
        else
            dialog = std::make_unique<ComPortSelect>();
        // Neither dialog offers a close, minimise or maximise button.
        QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QVERIFY(showAndActivate(*dialog));
        // Neither Esc nor the window manager's close request may close either dialog. Only OK
        // does.
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        closeByWindowManager(*dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!settingExists("Secret"));
    }

    // The fields start at x 96 in the base layout. growth is how far a wider label font pushed
    // them right. For example, with growth 10 the dialog is 227 wide, the fields sit at x 106 and
    // OK moves half as far, to x 69.
    void design()
    {
        ComPortSelect dialog;
        PortDialog d { dialog };
        // Fields move right only as far as a wider font makes the labels need.
        const int growth = d.ports.x() - 96;
        QVERIFY(growth >= 0);
        QCOMPARE(dialog.size(), QSize(217 + growth, 133));
        // Equal minimum and maximum sizes make the dialog fixed in size.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(d.ports.geometry(), QRect(96 + growth, 8, 105, 24));
        QCOMPARE(d.parameters.geometry(), QRect(96 + growth, 48, 105, 24));
        QCOMPARE(d.ok.geometry(), QRect(64 + growth / 2, 88, 81, 24));
        for (QLabel *label : { &d.portLabel, &d.parameterLabel })
            QVERIFY(label->geometry().right() < d.ports.x());
        // The expected family is MS Sans Serif where that font is installed, otherwise the
        // system's general font.
        const QString family = QFontDatabase::families().contains("MS Sans Serif")
            ? QString("MS Sans Serif")
            : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        for (QLabel *label : { &d.portLabel, &d.parameterLabel }) {
            QVERIFY(label->font().bold());
            QCOMPARE(label->font().family(), family);
            QCOMPARE(label->font().pointSizeF(), 9.75);
            QCOMPARE(label->size(), label->sizeHint()); // sized to its text
        }
        QCOMPARE(d.portLabel.pos(), QPoint(8, 16));
        QCOMPARE(d.parameterLabel.pos(), QPoint(8, 56));
        QCOMPARE(d.ports.font().pointSizeF(), 9.75);
        QVERIFY(!d.ports.font().bold());
        QVERIFY(!d.ports.isEditable() && !d.parameters.isEditable());

        // The override dialog has its own size and, unlike the port dialog, can be resized.
        FrmSecret secret;
        QCOMPARE(secret.size(), QSize(193, 76));
        QVERIFY(secret.minimumSize() != secret.maximumSize()); // resizable border
    }

    void tabOrder()
    {
        ComPortSelect dialog;
        PortDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        QList<QWidget *> visited { dialog.focusWidget() };
        // Three Tabs from OK should go round the three controls and come back to OK.
        for (int i = 0; i < 3; ++i) {
            d.tab();
            visited << dialog.focusWidget();
        }
        QCOMPARE(visited, (QList<QWidget *> { &d.ok, &d.ports, &d.parameters, &d.ok }));
    }

    void germanTexts()
    {
        // An offset of 1000 selects the German texts. The override dialog keeps its English title
        // and button.
        appState().LangOffset = 1000;
        ComPortSelect dialog;
        PortDialog d { dialog };
        QCOMPARE(dialog.windowTitle(), QString("Einstellungen"));
        QCOMPARE(d.portLabel.text(), QString("COM-Port:"));
        QCOMPARE(d.parameterLabel.text(), QString("Parameter:"));
        QCOMPARE(d.ok.text(), QString("OK"));
        // The longer German label still fits its text and ends before the field.
        QCOMPARE(d.parameterLabel.size(), d.parameterLabel.sizeHint());
        QVERIFY(d.parameterLabel.geometry().right() < d.parameters.x());
        FrmSecret secret;
        QCOMPARE(secret.windowTitle(), QString("Secret Form"));
        QCOMPARE(control<QPushButton>(secret, "OkClick").text(), QString("OK"));
    }

private:
    // Created in init and released in cleanup.
    std::unique_ptr<FakeDesktop> m_desktop;
};

// The GUI main: the environment is isolated before the application exists, and then this class's
// tests run.
ORLO_TEST_MAIN(tst_ComPortSelect)
#include "tst_comportselect.moc"
