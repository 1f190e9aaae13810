#pragma once
// The find bar under the text view: a box, Previous and Next, "match case",
// which match is selected and how many there are ("3 of 17"), and Close.
// Ctrl+F opens it, F3 and Shift+F3 step through the matches, Esc closes it
// and hands the focus back to the view. The keys belong to the view and the
// bar, not to the window's menus.
//
// The first match is selected at once; the matches of a large protocol are
// counted a slice at a time between the window's other events (MatchScan),
// and only the matches in sight are highlighted, so a 10 MB protocol never
// holds up the window. An edit in the view starts a fresh count.
#include "documents/matchscan.h"
#include "documents/textsearch.h"

#include <QWidget>
#include <memory>

class ProtocolView;
class QTimer;

namespace Ui {
class FindBar;
}

class FindBar : public QWidget
{
    Q_OBJECT
public:
    explicit FindBar(QWidget *parent = nullptr);
    ~FindBar() override;

    // Serves this view: its keys, its context menu's "Find…", its highlights.
    void attach(ProtocolView &view);

    // Ctrl+F and "Find…": the bar with the focus in its box, which takes a
    // text selected on one line of the view.
    void open();
    // F3 and Shift+F3. With the bar closed they look for the last text
    // searched; when there is none they open the bar.
    void findNext();
    void findPrevious();

    // The status as shown: "3 of 17" (or no match, or counting), and the
    // note that the search went on from the other end.
    QString countText() const;
    QString wrapText() const;

    void txtFind_Change();
    void chkMatchCase_Click();
    void cmdNext_Click();
    void cmdPrevious_Click();
    void cmdClose_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Wrap { None, FromTop, FromBottom };

    void searchFromAnchor();
    void step(bool forward);
    void select(const FoundMatch &match);
    const QString &shownViewText();
    bool takeViewText(qsizetype characters);
    bool countIsCurrent() const;
    void startCount();
    void countSlice();
    void viewTextChanged();
    void viewCursorMoved();
    void showStatus();
    void showWrap(Wrap wrap);
    void highlightVisibleMatches();
    void arrangeRows();
    int oneRowWidth() const;
    void addKey(QWidget &scope, const QKeySequence &key, void (FindBar::*action)());

    std::unique_ptr<Ui::FindBar> m_ui;
    ProtocolView *m_view = nullptr;
    // Compared, never called: its events come also while the view is being destroyed.
    const QObject *m_viewport = nullptr;
    SearchQuery m_query; // as shown: see shownQuery()
    QString m_viewText; // the view's text as shown, taken when first needed after a change
    int m_viewTextEnd = 0; // taken so far, for a recount that takes it a slice at a time
    bool m_viewTextTaken = false;
    MatchScan m_count;
    bool m_countStale = true; // the view changed after the count began
    int m_anchor = 0; // where typing in the box searches from
    bool m_selecting = false;
    QTimer *m_sliceTimer = nullptr;
    QTimer *m_recountTimer = nullptr;
    QTimer *m_highlightTimer = nullptr;
};
