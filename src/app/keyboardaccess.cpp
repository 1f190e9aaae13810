/*
 * Adds window-wide F1 and F10 shortcuts and makes each toolbar button reachable by Tab, named by
 * its tool tip and pressed by Enter, through one event filter shared by all the buttons.
 */
#include "app/keyboardaccess.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>

namespace {
// Enter presses a toolbar button that has the focus.
class EnterPressesButton : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true consumes Return or Enter once the button is clicked; any other event, or an
    // object that is not a button, passes on.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *button = qobject_cast<QAbstractButton *>(watched);
        // Both the main Return key and the keypad's Enter count.
        if (!button || (key != Qt::Key_Return && key != Qt::Key_Enter))
            return false;
        button->click();
        return true;
    }
};
} // namespace

void setUpKeyboardAccess(QMainWindow &window, QToolBar &toolbar, QAction &help)
{
    // Like F10, a key of the window rather than of the menu item.
    auto *helpKey = new QShortcut(QKeySequence::HelpContents, &window);
    QObject::connect(helpKey, &QShortcut::activated, &help, &QAction::trigger);
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), &window);
    QObject::connect(menuKey, &QShortcut::activated, &window, [&window] {
        // With an empty menu bar F10 does nothing; otherwise the first menu becomes the active
        // one.
        const QList<QAction *> menus = window.menuBar()->actions();
        if (!menus.isEmpty())
            window.menuBar()->setActiveAction(menus.constFirst());
    });
    // One filter, parented to the toolbar, serves every button and goes when the toolbar does.
    auto *enter = new EnterPressesButton(&toolbar);
    for (QAction *action : toolbar.actions()) {
        QWidget *button = toolbar.widgetForAction(action);
        // Separators and actions with no widget are skipped.
        if (!button || action->isSeparator())
            continue;
        // The tool tip is read as it stands at this call; a later change does not reach the name.
        button->setAccessibleName(action->toolTip());
        // Tab focus only: a click does not take the focus away from the view.
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(enter);
    }
}
