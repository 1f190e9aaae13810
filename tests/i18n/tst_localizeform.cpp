/*
 * Checks that LocalizeForm rewrites a window's texts from the string table. Each control carries a
 * string number. For most widgets it sits in the tag property. Menu entries keep it in their own
 * text, a toolbar action in its tool tip, a tab in its tab data and a header in the user role. One
 * data-driven test builds a TestWindow for the English, German and Spanish offsets and reads back
 * one text per kind of control. A second test checks the cases where the design text must stay
 * unchanged.
 */
#include "base/appstate.h"
#include "common/testenv.h"
#include "i18n/localizeform.h"
#include "i18n/stringtable.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

namespace {
// A window holding one control of each kind, built from its design numbers.
struct TestWindow
{
    QMainWindow window;
    QLabel *label, *untagged, *zeroTag, *missing, *tooLarge;
    QPushButton *button;
    QGroupBox *frame;
    QRadioButton *option;
    QLineEdit *textBox;
    QAction *menuTitle, *menuItem, *separator, *about, *toolButton;
    QTabBar *tabs;
    // One row and two columns; the table view only borrows it, since setModel does not take
    // ownership.
    QStandardItemModel model { 1, 2 };
    QTableView *list;

    TestWindow()
    {
        window.setProperty(TagProperty, "1067");
        auto *central = new QWidget(&window);
        window.setCentralWidget(central);
        // Sets the tag, and sets the design text only for types that have a setText taking a
        // QString, checked at compile time through the requires expression; it returns the pointer
        // with its own type, so each member can be assigned directly.
        auto tagged = [&](auto *w, const char *tag, const QString &design = "design") {
            w->setProperty(TagProperty, tag);
            if constexpr (requires { w->setText(design); })
                w->setText(design);
            return w;
        };
        label = tagged(new QLabel(central), "1063");
        label->setToolTip("1064"); // a label's tool tip is never touched
        // An empty tag, a zero, a number with no Italian text and one too large for the number
        // rule must each leave the design text in place.
        untagged = tagged(new QLabel(central), "");
        zeroTag = tagged(new QLabel(central), "0");
        missing = tagged(new QLabel(central), "1036");
        tooLarge = tagged(new QLabel(central), "99999999999");
        button = tagged(new QPushButton(central), "1031");
        button->setToolTip("1032");
        // A group box has a title rather than setText, so it is tagged by hand; its title is what
        // the test reads back as the frame text.
        frame = new QGroupBox("design", central);
        frame->setProperty(TagProperty, "1007");
        option = tagged(new QRadioButton(frame), "1065"); // inside a frame
        // Its text is a number on purpose: the test expects it to stay 1001 even though 1001 names
        // a text.
        textBox = new QLineEdit("1001", central); // a text box has no caption
        textBox->setProperty(TagProperty, "1001");

        // Menus and their actions carry the number in their own text rather than in a tag; 1000 is
        // expected to become File in English, and the separator must keep an empty text.
        QMenu *file = window.menuBar()->addMenu("1000");
        menuTitle = file->menuAction();
        menuItem = file->addAction("1001");
        separator = file->addSeparator();
        QMenu *help = window.menuBar()->addMenu("1010");
        about = help->addAction("1013");

        QToolBar *bar = window.addToolBar("tools");
        toolButton = bar->addAction("Load");
        // For a toolbar action only the tool tip holds a number.
        toolButton->setToolTip("1047");

        tabs = new QTabBar(central);
        tabs->addTab("design");
        // A tab carries its caption number in the tab data and its tip number in the tab tool tip.
        tabs->setTabData(0, "1065");
        tabs->setTabToolTip(0, "1066");

        list = new QTableView(central);
        list->setModel(&model);
        model.setHeaderData(0, Qt::Horizontal, "design");
        // The header's number sits in Qt::UserRole, while the display role holds the design text
        // that gets replaced, e.g. 1073 becomes Date: at offset 0 and Fecha: at offset 2000.
        model.setHeaderData(0, Qt::Horizontal, "1073", Qt::UserRole);
    }
};
} // namespace

class tst_LocalizeForm : public QObject
{
    Q_OBJECT
private slots:
    // appState() is shared by all test functions, so the offset is set back to English after each
    // one.
    void cleanup() { appState().LangOffset = 0; }

    void eachKindInEachLanguage_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QStringList>("expected"); // caption, label, button, button tip, frame, option, menu title,
                                                   // item, about, tool tip, tab, tab tip, header
        QTest::newRow("English") << 0
                                 << QStringList { "Print data", "Company:", "Cancel", "OK", "Print", "All", "File",
                                        "Open", "Info ", "Download", "All", "Selected", "Date:" };
        QTest::newRow("German") << 1000
                                << QStringList { "Daten drucken", "Firmenname:", "Abbrechen", "OK", "Drucken", "Alle",
                                       "Datei", "Öffnen", "Info", "Laden", "Alle", "Markierung", "Datum:" };
        QTest::newRow("Spanish") << 2000
                                 << QStringList { "Imprimir datos", "Empresa:", "Cancelar", "Aceptar", "Imprimir",
                                        "Todo", "Archivo", "Abrir", "Acerca de", "Descargar", "Todo", "Seleccionado",
                                        "Fecha:" };
    }
    void eachKindInEachLanguage()
    {
        QFETCH(int, offset);
        QFETCH(QStringList, expected);
        // The window is built and localized only after the offset is set, so tag 1067 at offset
        // 1000 must give Daten drucken.
        appState().LangOffset = qint16(offset);
        TestWindow w;
        LocalizeForm(w.window);
        const QStringList actual { w.window.windowTitle(), w.label->text(), w.button->text(), w.button->toolTip(),
            w.frame->title(), w.option->text(), w.menuTitle->text(), w.menuItem->text(), w.about->text(),
            w.toolButton->toolTip(), w.tabs->tabText(0), w.tabs->tabToolTip(0),
            w.model.headerData(0, Qt::Horizontal).toString() };
        QCOMPARE(actual, expected);
    }

    void failuresLeaveTheDesignText()
    {
        appState().LangOffset = 3000; // Italian has no text for 4036
        TestWindow w;
        // At offset 3000 tag 1036 names 4036, which has no text, so LocalizeForm must return
        // normally and leave the design text in place.
        LocalizeForm(w.window);
        QCOMPARE(w.untagged->text(), QString("design"));
        QCOMPARE(w.zeroTag->text(), QString("design"));
        QCOMPARE(w.missing->text(), QString("design"));
        QCOMPARE(w.tooLarge->text(), QString("design"));
        QCOMPARE(w.label->toolTip(), QString("1064"));
        QCOMPARE(w.separator->text(), QString());
        QCOMPARE(w.textBox->text(), QString("1001"));
        QCOMPARE(w.toolButton->text(), QString("Load")); // a toolbar button's caption is never touched
    }
};

ORLO_TEST_MAIN(tst_LocalizeForm)
#include "tst_localizeform.moc"
