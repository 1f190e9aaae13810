/*
 * Drives the print options dialog offscreen through its widgets, found by object name, and checks
 * what it reads from and writes to the shared application state. PrinterName and PrintSelection
 * preset the printer list and the option buttons. OK is the only tested path that writes them
 * back, and it sets DialogOk. Further tests pin the fixed window size and flags, the tab order,
 * Enter handling, the captions in the four languages picked by LangOffset, and that each option
 * button's text and indicator fit on screen.
 */
#include "base/appstate.h"
#include "common/drawntext.h"
#include "common/testenv.h"
#include "i18n/stringtable.h"
#include "printing/dataprint.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QtTest>

namespace {
// Both 'Laser' and 'laser' are installed so the tests can show that the preset name is matched
// with case. The dialog appends the PDF entry after these three, at index 3.
const QStringList Printers { "Laser", "Ink", "laser" };

struct Controls
{
    // findChild returns null when no child has that object name. If a control is renamed, every
    // test that uses these pointers crashes instead of failing cleanly.
    explicit Controls(DataPrint &dialog)
        : combo(dialog.findChild<QComboBox *>("Combo1"))
        , frame(dialog.findChild<QGroupBox *>("Frame1"))
        , all(dialog.findChild<QRadioButton *>("OptAll"))
        , selection(dialog.findChild<QRadioButton *>("OptSel"))
        , ok(dialog.findChild<QPushButton *>("OKButton"))
        , cancel(dialog.findChild<QPushButton *>("CancelButton"))
    {
    }
    QStringList entries() const
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }
    QComboBox *combo;
    QGroupBox *frame;
    QRadioButton *all, *selection;
    QPushButton *ok, *cancel;
};

// Writes the state the dialog starts from and sets DialogOk to FlagFalse, so a test can see OK
// turn it true.
void preset(const QString &printer, qint16 printSelection)
{
    appState().PrinterName = printer;
    appState().PrintSelection = printSelection;
    appState().DialogOk = FlagFalse;
}
} // namespace

class tst_DataPrint : public QObject
{
    Q_OBJECT
private slots:
    // appState is global and would carry over between rows, so it is reset after each test
    // function and each data row.
    void cleanup() { resetAppState(); }
    void presets_data();
    void presets();
    void okWritesTheChoice_data();
    void okWritesTheChoice();
    void cancelAndEscapeChangeNothing_data();
    void cancelAndEscapeChangeNothing();
    void window();
    void enterPressesTheFocusedButtonOnly_data();
    void enterPressesTheFocusedButtonOnly();
    void captions_data();
    void captions();
    void optionTextsShowWhole_data();
    void optionTextsShowWhole();
};

void tst_DataPrint::presets_data()
{
    QTest::addColumn<QStringList>("printers");
    QTest::addColumn<QString>("printerName");
    QTest::addColumn<qint16>("printSelection");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("optSel");

    QTest::newRow("current printer, no selection") << Printers << "Ink" << qint16(0) << "Ink" << false;
    // PrintSelection 1 checks OptSel and leaves OptAll unchecked; 0 does the reverse.
    QTest::newRow("with a selection") << Printers << "Laser" << qint16(1) << "Laser" << true;
    QTest::newRow("case counts") << Printers << "laser" << qint16(0) << "laser" << false;
    QTest::newRow("PDF file") << Printers << "PDF file" << qint16(0) << "PDF file" << false;
    // With no printer installed, the PDF entry is the combo's only entry and is still selected.
    QTest::newRow("no printer installed") << QStringList {} << "PDF file" << qint16(1) << "PDF file" << true;
    // A preset name that matches no entry leaves the combo without a current item, so its current
    // text is empty.
    QTest::newRow("printer gone: nothing selected") << Printers << "Gone" << qint16(0) << "" << false;
}

void tst_DataPrint::presets()
{
    QFETCH(QStringList, printers);
    QFETCH(QString, printerName);
    QFETCH(qint16, printSelection);
    QFETCH(QString, selected);
    QFETCH(bool, optSel);
    preset(printerName, printSelection);

    DataPrint dialog(printers);
    Controls controls(dialog);
    // The entries are the installed printers in the given order, with the PDF entry added last.
    QCOMPARE(controls.entries(), printers + QStringList { "PDF file" });
    QCOMPARE(controls.combo->currentText(), selected);
    QCOMPARE(controls.all->isChecked(), !optSel);
    QCOMPARE(controls.selection->isChecked(), optSel);
}

void tst_DataPrint::okWritesTheChoice_data()
{
    QTest::addColumn<int>("entry"); // -1: leave as preset
    QTest::addColumn<bool>("clickOptSel");
    QTest::addColumn<bool>("clickOptAll");
    QTest::addColumn<QString>("printerName");
    QTest::addColumn<qint16>("printSelection");

    QTest::newRow("no change: the presets") << -1 << false << false << "Ink" << qint16(0);
    QTest::newRow("another printer and the selection") << 0 << true << false << "Laser" << qint16(1);
    // Index 3 is the PDF entry, after the three printers. The PrinterName written back is that
    // entry's caption.
    QTest::newRow("PDF file") << 3 << false << false << "PDF file" << qint16(0);
    // Clicking OptSel and then OptAll gives PrintSelection 0, because only the button checked when
    // OK is pressed counts.
    QTest::newRow("selection, then all again") << -1 << true << true << "Ink" << qint16(0);
}

void tst_DataPrint::okWritesTheChoice()
{
    QFETCH(int, entry);
    QFETCH(bool, clickOptSel);
    QFETCH(bool, clickOptAll);
    QFETCH(QString, printerName);
    QFETCH(qint16, printSelection);
    preset(QStringLiteral("Ink"), 0);

    DataPrint dialog(Printers);
    Controls controls(dialog);
    dialog.show();
    if (entry >= 0)
        controls.combo->setCurrentIndex(entry);
    // On the button's circle: its right part beyond the caption is not clickable.
    const QPoint circle(6, 6);
    if (clickOptSel)
        QTest::mouseClick(controls.selection, Qt::LeftButton, {}, circle);
    if (clickOptAll)
        QTest::mouseClick(controls.all, Qt::LeftButton, {}, circle);
    // OK has to accept and hide the dialog. It copies the combo's current text and the checked
    // option into appState and sets DialogOk to FlagTrue.
    QTest::mouseClick(controls.ok, Qt::LeftButton);

    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(appState().PrinterName, printerName);
    QCOMPARE(appState().PrintSelection, printSelection);
    QCOMPARE(appState().DialogOk, FlagTrue);
}

void tst_DataPrint::cancelAndEscapeChangeNothing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Esc") << true;
}

void tst_DataPrint::cancelAndEscapeChangeNothing()
{
    QFETCH(bool, escape);
    preset(QStringLiteral("Ink"), 1);
    appState().DialogOk = FlagTrue; // whatever the caller left: Cancel means 0

    DataPrint dialog(Printers);
    Controls controls(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // These changes in the controls are made before Cancel or Esc and must not reach appState.
    controls.combo->setCurrentIndex(0);
    controls.all->setChecked(true);
    if (escape)
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        QTest::mouseClick(controls.cancel, Qt::LeftButton);

    QVERIFY(!dialog.isVisible());
    // DialogOk ends as FlagFalse although the caller left FlagTrue. The preset Ink and selection 1
    // stay as they were.
    QCOMPARE(appState().DialogOk, FlagFalse);
    QCOMPARE(appState().PrinterName, QStringLiteral("Ink"));
    QCOMPARE(appState().PrintSelection, qint16(1));
}

void tst_DataPrint::window()
{
    preset(QStringLiteral("Ink"), 0);
    DataPrint dialog(Printers);
    Controls controls(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    // OK has the focus when the dialog opens and is where the tab order walk below starts.
    QCOMPARE(QApplication::focusWidget(), controls.ok);
    // The twips convert at 15 per pixel: 3090 / 15 = 206 and 2745 / 15 = 183.
    QCOMPARE(dialog.size(), QSize(206, 183)); // 3090 x 2745 twips
    // The minimum size equals the maximum size, so the window cannot be resized.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowSystemMenuHint));
    // CustomizeWindowHint is what makes the missing close button and system menu hints take effect
    // instead of the window's default title bar.
    QVERIFY(dialog.windowFlags() & Qt::CustomizeWindowHint);
    QVERIFY(!controls.combo->isEditable());
    QCOMPARE(controls.all->parentWidget(), controls.frame);
    QCOMPARE(controls.selection->parentWidget(), controls.frame);

    // Walks the focus chain once round, starting from OK, and keeps only widgets that accept Tab
    // focus. The walk stops when it comes back to OK.
    QList<QWidget *> tabOrder { controls.ok };
    for (QWidget *w = controls.ok->nextInFocusChain(); w != controls.ok; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            tabOrder << w;
    }
    QCOMPARE(tabOrder,
        (QList<QWidget *> { controls.ok, controls.cancel, controls.combo, controls.all, controls.selection }));
}

void tst_DataPrint::enterPressesTheFocusedButtonOnly_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<Flag>("dialogOk");

    // Enter acts only when a push button has the focus: OK accepts and sets DialogOk, and Cancel
    // closes without setting it. On the printer list or an option button, the dialog stays open
    // and does not fall through to OK.
    QTest::newRow("OK") << "OKButton" << true << FlagTrue;
    QTest::newRow("Cancel") << "CancelButton" << true << FlagFalse;
    QTest::newRow("printer list: nothing") << "Combo1" << false << FlagFalse;
    QTest::newRow("option button: nothing") << "OptSel" << false << FlagFalse;
}

void tst_DataPrint::enterPressesTheFocusedButtonOnly()
{
    QFETCH(QString, focus);
    QFETCH(bool, closed);
    QFETCH(Flag, dialogOk);
    preset(QStringLiteral("Ink"), 0);
    DataPrint dialog(Printers);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QWidget *target = dialog.findChild<QWidget *>(focus);
    target->setFocus();
    // Return is sent straight to the focused widget, as a real key press would be.
    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(!dialog.isVisible(), closed);
    QCOMPARE(appState().DialogOk, dialogOk);
}

void tst_DataPrint::captions_data()
{
    QTest::addColumn<qint16>("langOffset");
    QTest::addColumn<QStringList>("texts"); // window, frame, all, selection, OK, Cancel, PDF entry

    // Each list is in the order of the shown list built below: title, frame, the two options, the
    // two buttons, then the combo's last entry.
    QTest::newRow("English") << OffsetEnglish
                             << QStringList { "Print data", "Print", "All", "Selected", "OK", "Cancel", "PDF file" };
    QTest::newRow("German") << OffsetGerman
                            << QStringList { "Daten drucken", "Drucken", "Alle", "Markierung", "OK", "Abbrechen",
                                   "PDF-Datei" };
    QTest::newRow("Spanish") << OffsetSpanish
                             << QStringList { "Imprimir datos", "Imprimir", "Todo", "Seleccionado", "Aceptar",
                                    "Cancelar", "Archivo PDF" };
    QTest::newRow("Italian") << OffsetItalian
                             << QStringList { "Stampa dati", "Stampa", "Tutto", "Seleziona", "OK", "Cancella",
                                    "File PDF" };
}

void tst_DataPrint::captions()
{
    QFETCH(qint16, langOffset);
    QFETCH(QStringList, texts);
    // LangOffset alone picks the language, and it is set before the dialog is built.
    appState().LangOffset = langOffset;
    DataPrint dialog(Printers);
    Controls controls(dialog);
    const QStringList shown { dialog.windowTitle(), controls.frame->title(), controls.all->text(),
        controls.selection->text(), controls.ok->text(), controls.cancel->text(),
        controls.combo->itemText(controls.combo->count() - 1) };
    QCOMPARE(shown, texts);
}

void tst_DataPrint::optionTextsShowWhole_data()
{
    QTest::addColumn<qint16>("langOffset");
    QTest::newRow("English") << OffsetEnglish;
    QTest::newRow("German: Markierung") << OffsetGerman;
    QTest::newRow("Spanish") << OffsetSpanish;
    QTest::newRow("Italian") << OffsetItalian;
}

// Each option button shows its whole text, descenders included, and its
// whole round indicator; the frame shows the whole button. Also run at 150 %.
void tst_DataPrint::optionTextsShowWhole()
{
    QFETCH(qint16, langOffset);
    appState().LangOffset = langOffset;
    DataPrint dialog(Printers);
    Controls controls(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // For each option, the style gives the text's rectangle, and clipping it to the widget leaves
    // the part that can be seen. drawnText measures what is actually painted, and showsWhole
    // checks that all of it lies inside that part.
    for (QRadioButton *option : { controls.all, controls.selection }) {
        QStyleOptionButton style;
        style.initFrom(option);
        style.text = option->text();
        const QRect contents = option->style()->subElementRect(QStyle::SE_RadioButtonContents, &style, option);
        const QRect area = contents & option->rect();
        const DrawnText text = drawnText(*option, contents, Qt::AlignLeft | Qt::AlignVCenter, option->text());
        QVERIFY2(showsWhole(text, area), qPrintable(option->text() + ": " + describe(text, area)));
        // The round indicator must lie inside the button, and the button's geometry inside the
        // frame, so neither cuts anything off.
        const QRect indicator = option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &style, option);
        QVERIFY(option->rect().contains(indicator));
        QVERIFY(controls.frame->rect().contains(option->geometry()));
    }
}

ORLO_TEST_MAIN(tst_DataPrint)
#include "tst_dataprint.moc"
