/*
 * An application-wide event filter records each top-level widget as it receives a Show event. It
 * appends the widget to m_opened after dropping its earlier entry and any destroyed ones.
 * openLastFirst() walks that list backwards and skips windows that are gone or hidden.
 */
#include "app/windoworder.h"

#include <QCoreApplication>
#include <QEvent>

WindowOrder::WindowOrder(QObject *parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

QList<QWidget *> WindowOrder::openLastFirst() const
{
    QList<QWidget *> windows;
    for (auto it = m_opened.crbegin(); it != m_opened.crend(); ++it) {
        if (*it && (*it)->isVisible())
            windows << it->data();
    }
    return windows;
}

bool WindowOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow()) {
            // Removing the earlier entry moves a window that is shown again to the end; destroyed
            // entries are pruned here too.
            m_opened.removeIf([widget](const QPointer<QWidget> &w) { return w.isNull() || w == widget; });
            m_opened << widget;
        }
    }
    // Returning false lets the Show event reach the window as usual.
    return false;
}
