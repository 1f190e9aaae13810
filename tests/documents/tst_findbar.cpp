// Find in the view, through the shown main window and real keys on the
// focused widget: Ctrl+F and the context menu open the bar, typing selects
// the first match and counts them all, Enter, F3 and Shift+F3 step with
// wrap-around, Esc hands the focus back, and edits are counted afresh.
#include "app/frmmain.h"
#include "base/appstate.h"
#include "common/hangwait.h"
#include "common/testenv.h"
#include "documents/findbar.h"
#include "documents/protocolview.h"
#include "i18n/stringtable.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {
// Three welds, "naht" in each line but the last.
const QString Welds = "Naht 1  I=183 A  ok\n"
                      "NAHT 2  I=185 A  ok\n"
                      "Naht 3  I=190 A  Fehler\n"
                      "Ende\n";

// A highlighted match: where it starts, and whether it is marked as the
// current one (in a colour of its own).
struct Highlight
{
    int position = 0;
    bool current = false;
    bool operator==(const Highlight &) const = default;
};

// The main window, shown and active, with a text in its view and the focus there.
class Window
{
public:
    explicit Window(const QString &text = Welds)
    {
        view().setPlainText(text);
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        m_window.activateWindow();
        view().setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(view().hasFocus(), HangMs);
    }

    frmMain &window() { return m_window; }
    ProtocolView &view() { return m_window.textView(); }
    FindBar &bar() { return *m_window.findChild<FindBar *>("fbFindBar"); }
    QLineEdit &box() { return *bar().findChild<QLineEdit *>("txtFind"); }
    template <typename T> T &control(const char *name) { return *bar().findChild<T *>(name); }

    // A key on whatever has the focus, as the keyboard sends it.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }
    // Letters beyond ASCII as a German keyboard sends them: the key and its text.
    void type(const QString &text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(QApplication::focusWidget(), char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(c.toUpper().unicode()),
                    QString(c), Qt::NoModifier);
        }
    }

    // Where the view's selection starts, -1 when nothing is selected.
    int selected()
    {
        const QTextCursor cursor = view().textCursor();
        return cursor.hasSelection() ? cursor.selectionStart() : -1;
    }
    QString selectedText() { return view().textCursor().selectedText(); }

    // The marks in the view. The current match is the one whose colour
    // differs from the others' (with one mark alone: the one selected).
    QList<Highlight> highlights()
    {
        const QList<QTextEdit::ExtraSelection> marks = view().extraSelections();
        QHash<QRgb, int> colours;
        for (const QTextEdit::ExtraSelection &mark : marks)
            ++colours[mark.format.background().color().rgb()];
        QList<Highlight> seen;
        for (const QTextEdit::ExtraSelection &mark : marks) {
            const bool alone = colours.value(mark.format.background().color().rgb()) == 1;
            const bool current = marks.size() == 1 ? mark.cursor.selectionStart() == selected() : alone;
            seen << Highlight { mark.cursor.selectionStart(), current };
        }
        return seen;
    }

    // The positions of `word` in the view's text.
    QList<int> positionsOf(const QString &word, Qt::CaseSensitivity cs = Qt::CaseInsensitive)
    {
        QList<int> positions;
        const QString text = view().document()->toPlainText();
        for (qsizetype at = text.indexOf(word, 0, cs); at >= 0; at = text.indexOf(word, at + word.size(), cs))
            positions << int(at);
        return positions;
    }

private:
    frmMain m_window;
};

QList<Highlight> expectedMarks(const QList<int> &positions, int current)
{
    QList<Highlight> marks;
    for (const int position : positions)
        marks << Highlight { position, position == current };
    return marks;
}
} // namespace

class tst_FindBar : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        resetAppState();
    }

    void ctrlFOpensTheBarInTheChosenLanguage_data();
    void ctrlFOpensTheBarInTheChosenLanguage();
    void textsStayWholeInANarrowWindow_data();
    void textsStayWholeInANarrowWindow();
    void aWordSelectedOnOneLineIsSearched();
    void enterF3AndShiftF3StepAroundTheEnds();
    void matchCase();
    void escClosesAndTheViewHasTheFocus();
    void f3WithTheBarClosedFindsTheLastText();
    void contextMenuOpensIt_data();
    void contextMenuOpensIt();
    void keysBelongToTheViewNotToTheMenus();
    void editsAreCountedAfresh();
    void largeProtocolCountsAllAndHighlightsWhatIsInSight();
};

void tst_FindBar::ctrlFOpensTheBarInTheChosenLanguage_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("matchCase");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("nextTip");
    QTest::newRow("English") << 0 << "Find:"
                             << "Match case"
                             << "1 of 3"
                             << "Next match";
    QTest::newRow("German") << 1000 << "Suchen:"
                            << "Groß-/Kleinschreibung"
                            << "1 von 3"
                            << "Nächster Treffer";
    QTest::newRow("Spanish") << 2000 << "Buscar:"
                             << "Mayúsculas/minúsculas"
                             << "1 de 3"
                             << "Coincidencia siguiente";
    QTest::newRow("Italian") << 3000 << "Trova:"
                             << "Maiuscole/minuscole"
                             << "1 di 3"
                             << "Risultato successivo";
}

// Ctrl+F in the view: the bar, the focus in its box; typing selects the
// first match, counts them all and highlights each one.
void tst_FindBar::ctrlFOpensTheBarInTheChosenLanguage()
{
    QFETCH(int, offset);
    QFETCH(QString, label);
    QFETCH(QString, matchCase);
    QFETCH(QString, status);
    QFETCH(QString, nextTip);
    appState().LangOffset = qint16(offset);
    Window w;
    QVERIFY(w.bar().isHidden());
    w.press(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w.bar().isVisible());
    QCOMPARE(QApplication::focusWidget(), &w.box());
    QCOMPARE(w.control<QLabel>("lblFind").text(), label);
    QCOMPARE(w.control<QCheckBox>("chkMatchCase").text(), matchCase);
    QCOMPARE(w.control<QPushButton>("cmdNext").toolTip(), nextTip);
    QCOMPARE(w.control<QPushButton>("cmdNext").accessibleName(), nextTip);
    // The bar sits under the view, across the window.
    QVERIFY(w.bar().geometry().top() >= w.view().geometry().bottom());
    QCOMPARE(w.bar().width(), w.view().width());

    w.type("naht");
    const QList<int> naht = w.positionsOf("naht");
    QCOMPARE(naht.size(), 3);
    QCOMPARE(w.selected(), naht[0]);
    QCOMPARE(w.bar().countText(), status);
    QCOMPARE(w.bar().wrapText(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(w.highlights(), expectedMarks(naht, naht[0]), HangMs);
    QCOMPARE(QApplication::focusWidget(), &w.box()); // typing goes on in the box
}

void tst_FindBar::textsStayWholeInANarrowWindow_data()
{
    QTest::addColumn<int>("offset");
    QTest::newRow("English") << 0;
    QTest::newRow("German") << 1000;
    QTest::newRow("Spanish") << 2000;
    QTest::newRow("Italian") << 3000;
}

// In the window's first size the status goes under the search, so that the
// count and the note stay whole; a wide window has room for one row.
void tst_FindBar::textsStayWholeInANarrowWindow()
{
    QFETCH(int, offset);
    appState().LangOffset = qint16(offset);
    Window w;
    w.press(Qt::Key_F, Qt::ControlModifier);
    w.type("naht");
    w.press(Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(w.bar().wrapText(), ResText(1299));
    auto &box = w.box();
    const auto whole = [&](QWidget &control) {
        QTRY_VERIFY2_WITH_TIMEOUT(
            control.width() >= control.sizeHint().width(), qPrintable(control.objectName()), HangMs);
        QVERIFY2(control.geometry().right() < w.bar().width(), qPrintable(control.objectName()));
    };
    for (const char *name : { "lblFind", "chkMatchCase", "lblStatus", "lblWrapped", "cmdClose" })
        whole(w.control<QWidget>(name));
    QVERIFY(w.control<QWidget>("lblStatus").y() > box.y());
    QVERIFY(box.width() >= box.sizeHint().width());

    w.window().resize(1200, w.window().height());
    QTRY_COMPARE_WITH_TIMEOUT(w.control<QWidget>("lblStatus").y(), w.control<QWidget>("lblFind").y(), HangMs);
    for (const char *name : { "lblFind", "chkMatchCase", "lblStatus", "lblWrapped", "cmdClose" })
        whole(w.control<QWidget>(name));
}

// A word selected in the view is what Ctrl+F looks for.
void tst_FindBar::aWordSelectedOnOneLineIsSearched()
{
    Window w;
    const int fehler = w.positionsOf("Fehler").constFirst();
    QTextCursor cursor = w.view().textCursor();
    cursor.setPosition(fehler);
    cursor.setPosition(fehler + 6, QTextCursor::KeepAnchor);
    w.view().setTextCursor(cursor);
    w.press(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(w.box().text(), QString("Fehler"));
    QCOMPARE(w.box().selectedText(), QString("Fehler")); // typing replaces it
    QCOMPARE(w.selected(), fehler);
    QCOMPARE(w.bar().countText(), QString("1 of 1"));

    // Over a line end the selection is no search text; the last one stays.
    w.press(Qt::Key_Escape);
    w.view().selectAll();
    w.press(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(w.box().text(), QString("Fehler"));
}

// Enter and F3 go to the next match, Shift+Enter and Shift+F3 to the one
// before; past either end the search goes on from the other one and says so.
void tst_FindBar::enterF3AndShiftF3StepAroundTheEnds()
{
    Window w;
    w.press(Qt::Key_F, Qt::ControlModifier);
    w.type("naht");
    const QList<int> naht = w.positionsOf("naht");
    const QString top = ResText(1298), bottom = ResText(1299);
    struct Step
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        int match; // 1, 2 or 3
        QString note;
    };
    const QList<Step> steps {
        { Qt::Key_Return, Qt::NoModifier, 2, {} },
        { Qt::Key_F3, Qt::NoModifier, 3, {} },
        { Qt::Key_Enter, Qt::KeypadModifier, 1, top },
        { Qt::Key_F3, Qt::ShiftModifier, 3, bottom },
        { Qt::Key_Return, Qt::ShiftModifier, 2, {} },
        { Qt::Key_F3, Qt::ShiftModifier, 1, {} },
        { Qt::Key_Return, Qt::ShiftModifier, 3, bottom },
    };
    for (const Step &step : steps) {
        const QString what
            = QString("%1 to match %2").arg(QKeySequence(step.key | step.modifiers).toString()).arg(step.match);
        w.press(step.key, step.modifiers);
        QVERIFY2(w.selected() == naht[step.match - 1], qPrintable(what));
        QCOMPARE(w.bar().countText(), QString("%1 of 3").arg(step.match));
        QCOMPARE(w.bar().wrapText(), step.note);
        QTRY_COMPARE_WITH_TIMEOUT(w.highlights(), expectedMarks(naht, naht[step.match - 1]), HangMs);
        QCOMPARE(QApplication::focusWidget(), &w.box());
    }
    // F3 in the view, too, and Enter on the focused button of the bar.
    w.view().setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(w.view().hasFocus(), HangMs);
    w.press(Qt::Key_F3);
    QCOMPARE(w.selected(), naht[0]);
    QCOMPARE(w.bar().wrapText(), top);
    w.box().setFocus();
    w.press(Qt::Key_Tab); // Previous
    QCOMPARE(QApplication::focusWidget(), &w.control<QPushButton>("cmdPrevious"));
    w.press(Qt::Key_Return);
    QCOMPARE(w.selected(), naht[2]);
    w.press(Qt::Key_Tab); // Next
    w.press(Qt::Key_Return);
    QCOMPARE(w.selected(), naht[0]);
    QCOMPARE(w.bar().countText(), QString("1 of 3"));
}

// "Match case" counts only the matches of the same case; without it every
// letter matches its other case, umlauts and ß included.
void tst_FindBar::matchCase()
{
    Window w(QString("Prüfung NAHT 1\nprüfung naht 2\nPRÜFUNG Naht 3, STRA\u1E9EE\nStraße\n"));
    w.press(Qt::Key_F, Qt::ControlModifier);
    w.type("prüfung");
    QCOMPARE(w.bar().countText(), QString("1 of 3"));
    QCOMPARE(w.selectedText(), QString("Prüfung"));
    w.box().selectAll();
    w.type("Straße");
    QCOMPARE(w.bar().countText(), QString("1 of 2"));

    auto &matchCase = w.control<QCheckBox>("chkMatchCase");
    w.press(Qt::Key_Tab); // Previous
    w.press(Qt::Key_Tab); // Next
    w.press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &matchCase);
    w.press(Qt::Key_Space);
    QVERIFY(matchCase.isChecked());
    QCOMPARE(w.bar().countText(), QString("1 of 1"));
    QCOMPARE(w.selected(), w.positionsOf("Straße", Qt::CaseSensitive).constFirst());
    QTRY_COMPARE_WITH_TIMEOUT(w.highlights().size(), 1, HangMs);

    w.box().setFocus();
    w.box().selectAll();
    w.type("NAHT");
    QCOMPARE(w.bar().countText(), QString("1 of 1"));
    QCOMPARE(w.selectedText(), QString("NAHT"));
    w.type("x");
    QCOMPARE(w.bar().countText(), ResText(1296));
    QCOMPARE(w.selected(), -1);
    QTRY_VERIFY_WITH_TIMEOUT(w.highlights().isEmpty(), HangMs);
}

// Esc in the bar closes it; the view has the focus and keeps the match selected.
void tst_FindBar::escClosesAndTheViewHasTheFocus()
{
    Window w;
    w.press(Qt::Key_F, Qt::ControlModifier);
    w.type("naht");
    w.press(Qt::Key_Return);
    const int second = w.positionsOf("naht").at(1);
    QCOMPARE(w.selected(), second);
    w.press(Qt::Key_Tab); // on a button, Esc still closes
    w.press(Qt::Key_Escape);
    QVERIFY(w.bar().isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(w.view().hasFocus(), HangMs);
    QCOMPARE(w.selected(), second);
    QVERIFY(w.highlights().isEmpty());
    // The view's own keys are the view's again: typing replaces the match.
    w.type("Seam");
    QVERIFY(w.view().document()->toPlainText().contains("Seam 2"));

    // Opened again, the bar still holds the text and counts it anew.
    w.press(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), &w.box());
    QCOMPARE(w.box().text(), QString("naht"));
    QCOMPARE(w.box().selectedText(), QString("naht"));
    QCOMPARE(w.bar().countText(), QString("2 of 2"));
    w.control<QPushButton>("cmdClose").click();
    QVERIFY(w.bar().isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(w.view().hasFocus(), HangMs);
}

// With the bar closed, F3 and Shift+F3 look for the last text, as in common
// editors; with no text searched yet, F3 opens the bar.
void tst_FindBar::f3WithTheBarClosedFindsTheLastText()
{
    Window w;
    w.press(Qt::Key_F3);
    QVERIFY(w.bar().isVisible());
    QCOMPARE(QApplication::focusWidget(), &w.box());
    w.type("ok");
    w.press(Qt::Key_Escape);
    const QList<int> ok = w.positionsOf("ok");
    QCOMPARE(w.selected(), ok[0]);

    w.press(Qt::Key_F3);
    QCOMPARE(w.selected(), ok[1]);
    w.press(Qt::Key_F3);
    QCOMPARE(w.selected(), ok[0]); // round again
    w.press(Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(w.selected(), ok[1]);
    QVERIFY(w.bar().isHidden());
    QVERIFY(w.view().hasFocus());
    QVERIFY(w.highlights().isEmpty());
}

void tst_FindBar::contextMenuOpensIt_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("item");
    QTest::newRow("English") << 0 << "Find…";
    QTest::newRow("Italian") << 3000 << "Trova…";
}

// "Find…" at the end of the view's context menu opens the bar.
void tst_FindBar::contextMenuOpensIt()
{
    QFETCH(int, offset);
    QFETCH(QString, item);
    appState().LangOffset = qint16(offset);
    Window w;
    QWidget *viewport = w.view().viewport();
    const QPoint spot(20, 10);
    QContextMenuEvent request(QContextMenuEvent::Mouse, spot, viewport->mapToGlobal(spot));
    QApplication::sendEvent(viewport, &request);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    const QString last = menu->actions().constLast()->text();
    QCOMPARE(last.section('\t', 0, 0), item);
    QCOMPARE(last.section('\t', 1), QKeySequence(Qt::CTRL | Qt::Key_F).toString(QKeySequence::NativeText));
    QTest::keyClick(menu, Qt::Key_Up); // from the top round to the last item
    QCOMPARE(menu->activeAction(), menu->actions().constLast());
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(w.bar().isVisible(), HangMs);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), &w.box(), HangMs);
}

// Ctrl+F and F3 belong to the view and the bar: no menu item has a key, and
// elsewhere in the window the keys find nothing.
void tst_FindBar::keysBelongToTheViewNotToTheMenus()
{
    Window w;
    for (QAction *title : w.window().menuBar()->actions()) {
        for (QAction *item : title->menu()->actions())
            QVERIFY2(item->shortcuts().isEmpty(), qPrintable(item->objectName()));
    }
    for (QAction *action : w.window().findChildren<QAction *>())
        QVERIFY2(action->shortcuts().isEmpty(), qPrintable(action->objectName()));
    w.press(Qt::Key_Tab, Qt::ControlModifier); // to the toolbar
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QToolButton *>(QApplication::focusWidget()), HangMs);
    w.press(Qt::Key_F, Qt::ControlModifier);
    w.press(Qt::Key_F3);
    QVERIFY(w.bar().isHidden());
    QCOMPARE(w.selected(), -1);
}

// Typing in the view while the bar is open: the count and the highlights
// follow the text.
void tst_FindBar::editsAreCountedAfresh()
{
    Window w;
    w.press(Qt::Key_F, Qt::ControlModifier);
    w.type("naht");
    QCOMPARE(w.bar().countText(), QString("1 of 3"));

    w.view().setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(w.view().hasFocus(), HangMs);
    w.press(Qt::Key_End, Qt::ControlModifier);
    w.type("Naht 4");
    QCOMPARE(w.bar().countText(), ResText(1297)); // until the keys rest
    QTRY_COMPARE_WITH_TIMEOUT(w.bar().countText(), QString("? of 4"), HangMs);
    QTRY_COMPARE_WITH_TIMEOUT(w.highlights().size(), 4, HangMs);
    QCOMPARE(w.highlights().constLast().position, w.positionsOf("naht").constLast());

    // A match typed away: the count, the highlights and the steps follow.
    const int first = w.positionsOf("naht").constFirst();
    QTextCursor cursor = w.view().textCursor();
    cursor.setPosition(first + 1);
    w.view().setTextCursor(cursor);
    w.press(Qt::Key_Delete); // "Nht 1"
    QTRY_COMPARE_WITH_TIMEOUT(w.bar().countText(), QString("? of 3"), HangMs);
    QTRY_COMPARE_WITH_TIMEOUT(w.highlights().size(), 3, HangMs);
    w.press(Qt::Key_F3);
    QCOMPARE(w.selected(), w.positionsOf("naht").constFirst());
    QCOMPARE(w.bar().countText(), QString("1 of 3"));
    w.press(Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(w.selected(), w.positionsOf("naht").constLast());
    QCOMPARE(w.bar().countText(), QString("3 of 3"));
    QCOMPARE(w.bar().wrapText(), ResText(1299));
}

// A protocol of 60,000 lines: the first match is selected at once, all of
// them are counted, and only those in sight are highlighted.
void tst_FindBar::largeProtocolCountsAllAndHighlightsWhatIsInSight()
{
    QString text;
    for (int line = 1; line <= 60000; ++line)
        text += "Naht " + QString::number(line) + (line % 1000 == 0 ? "  Fehler\n" : "  ok\n");
    Window w(text);
    w.press(Qt::Key_F, Qt::ControlModifier);
    w.type("fehler");
    const QList<int> fehler = w.positionsOf("fehler");
    QCOMPARE(fehler.size(), 60);
    QCOMPARE(w.selected(), fehler[0]);
    QTRY_COMPARE_WITH_TIMEOUT(w.bar().countText(), QString("1 of 60"), HangMs);
    QTRY_COMPARE_WITH_TIMEOUT(w.highlights(), expectedMarks({ fehler[0] }, fehler[0]), HangMs);

    w.press(Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(w.selected(), fehler[59]);
    QCOMPARE(w.bar().countText(), QString("60 of 60"));
    const auto [begin, end] = w.view().visibleRange();
    QVERIFY(begin <= fehler[59] && fehler[59] < end);
    QTRY_COMPARE_WITH_TIMEOUT(w.highlights(), expectedMarks({ fehler[59] }, fehler[59]), HangMs);

    w.box().selectAll();
    w.type("ok");
    // Nothing after the last "Fehler": the search goes on from the top.
    QCOMPARE(w.selected(), w.positionsOf("ok").constFirst());
    QCOMPARE(w.bar().wrapText(), ResText(1298));
    QTRY_COMPARE_WITH_TIMEOUT(w.bar().countText(), QString("1 of 59,940"), HangMs);
}

ORLO_TEST_MAIN(tst_FindBar)
#include "tst_findbar.moc"
