/*
 * Checks, for each listed window, that Return or keypad Enter on the focused control closes the
 * window only when that control is the expected button, and that only the expected settings and
 * language offset follow. openWindow builds the dialog by name and hands the download window the
 * test's ScriptedPort through the application state. The test shows and activates the dialog,
 * focuses the named control, fills it in if it is a line edit, and sends the key. It then checks
 * visibility, which of five settings exist, and LangOffset.
 */
#include "base/appstate.h"
#include "common/dialogtesting.h"
#include "common/testenv.h"
#include "dialogs/comportselect.h"
#include "dialogs/entercpy.h"
#include "dialogs/frmabout.h"
#include "dialogs/frmsecret.h"
#include "download/dataload.h"
#include "download/scriptedport.h"
#include "i18n/frmlanguage.h"
#include "printing/dataprint.h"

#include <QLineEdit>

// Enter in every window: it presses the command button that has the focus
// (or the About window's default button) and nothing from a list, an option
// or a text box. Shown windows, real key presses on the focused control.

namespace {
std::unique_ptr<QDialog> openWindow(const QString &name, DownloadPort &port)
{
    if (name == "ComPortSelect")
        return std::make_unique<ComPortSelect>();
    if (name == "FrmSecret")
        return std::make_unique<FrmSecret>();
    if (name == "EnterCpy")
        return std::make_unique<EnterCpy>();
    if (name == "frmLanguage")
        return std::make_unique<frmLanguage>();
    if (name == "frmAbout")
        return std::make_unique<frmAbout>();
    if (name == "DataPrint")
        return std::make_unique<DataPrint>(QStringList { "Laser" });
    // DataLoad reads its port from appState().PortHandle, so the handle is set before the dialog
    // is built.
    if (name == "DataLoad") {
        appState().PortHandle = &port;
        return std::make_unique<DataLoad>();
    }
    // qFatal ends the process, so a window name missing here stops the whole run instead of
    // returning an empty pointer.
    qFatal("no window %s", qPrintable(name));
}
} // namespace

class tst_EnterKey : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        resetAppState();
    }

    void enterPressesOnlyTheFocusedButton_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("stored"); // settings that exist afterwards
        // The LangOffset expected afterwards: 0 where nothing changes, and in these rows 1000 for
        // Deutsch and 3000 for the Italiano button.
        QTest::addColumn<int>("langOffset");

        // Return is the main keyboard key and Enter the keypad one; keypad presses get
        // KeypadModifier below, as a real keypad press does.
        const int enter = Qt::Key_Return;
        const int keypad = Qt::Key_Enter;
        const QStringList none;
        QTest::newRow("ComPortSelect, port list") << "ComPortSelect"
                                                  << "Combo1" << enter << false << none << 0;
        QTest::newRow("ComPortSelect, parameters") << "ComPortSelect"
                                                   << "Combo2" << keypad << false << none << 0;
        QTest::newRow("ComPortSelect, OK") << "ComPortSelect"
                                           << "OKButton" << enter << true << none << 0;
        QTest::newRow("FrmSecret, override") << "FrmSecret"
                                             << "Text1" << enter << false << none << 0;
        QTest::newRow("FrmSecret, OK") << "FrmSecret"
                                       << "OkClick" << enter << true << QStringList { "Secret" } << 0;
        QTest::newRow("EnterCpy, company") << "EnterCpy"
                                           << "Text1" << enter << false << none << 0;
        QTest::newRow("EnterCpy, note") << "EnterCpy"
                                        << "Text2" << keypad << false << none << 0;
        QTest::newRow("EnterCpy, OK") << "EnterCpy"
                                      << "Command1" << keypad << true << QStringList { "CpyAdd", "CpyName" } << 0;
        QTest::newRow("frmLanguage, Deutsch") << "frmLanguage"
                                              << "Deutsch" << enter << true << none << 1000;
        QTest::newRow("frmLanguage, Italiano") << "frmLanguage"
                                               << "Command2" << keypad << true << none << 3000;
        QTest::newRow("frmAbout, OK") << "frmAbout"
                                      << "cmdOK" << enter << true << none << 0;
        QTest::newRow("DataPrint, printer list") << "DataPrint"
                                                 << "Combo1" << enter << false << none << 0;
        QTest::newRow("DataPrint, option") << "DataPrint"
                                           << "OptSel" << enter << false << none << 0;
        QTest::newRow("DataPrint, Cancel") << "DataPrint"
                                           << "CancelButton" << enter << true << none << 0;
        QTest::newRow("DataPrint, OK") << "DataPrint"
                                       << "OKButton" << enter << true << none << 0;
        QTest::newRow("DataLoad, Cancel") << "DataLoad"
                                          << "CancelButton" << enter << true << none << 0;
    }

    void enterPressesOnlyTheFocusedButton()
    {
        QFETCH(QString, window);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, closes);
        QFETCH(QStringList, stored);
        ScriptedPort port; // the download window polls a controller that never answers
        // Declared after port, so the dialog is destroyed first and never outlives the port its
        // handle points to.
        const std::unique_ptr<QDialog> dialog = openWindow(window, port);
        QVERIFY(showAndActivate(*dialog));
        auto &target = control<QWidget>(*dialog, qPrintable(focus));
        target.setFocus(Qt::TabFocusReason);
        // Focus may only arrive once events are processed, so this waits until the dialog reports
        // the target as focused.
        QTRY_COMPARE(dialog->focusWidget(), &target);
        // Line edits get text so that a button's stored setting is not left empty, e.g. "Secret"
        // after FrmSecret's OK.
        if (auto *text = qobject_cast<QLineEdit *>(&target))
            text->setText(QStringLiteral("typed"));

        QTest::keyClick(&target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

        if (closes) {
            QTRY_VERIFY(!dialog->isVisible());
        } else {
            // A short wait lets a close that is delivered through the event loop happen before the
            // window is judged still open.
            QTest::qWait(20);
            QVERIFY(dialog->isVisible());
        }
        // Only these five names are checked, so a setting outside them would not change the
        // result.
        QStringList exist;
        for (const char *name : { "ComPort", "Parameters", "Secret", "CpyName", "CpyAdd" })
            if (settingExists(name))
                exist << name;
        // Sorted so the comparison does not depend on check order; the stored lists in the data
        // are written sorted, e.g. CpyAdd before CpyName.
        exist.sort();
        QCOMPARE(exist, stored);
        // QTEST compares against the current row's langOffset column.
        QTEST(int(appState().LangOffset), "langOffset");
    }
};

ORLO_TEST_MAIN(tst_EnterKey)
#include "tst_enterkey.moc"
