/*
 * Writes one info line when the first window appears, by filtering every application event until a
 * window is exposed, then removing the filter and logging on the next turn of the event loop.
 */
#include "app/firstwindowprobe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <QWindow>

namespace {
// Below warnings the category is off by default, so the constructor's check fails and no filter is
// installed unless the logging rules enable info.
Q_LOGGING_CATEGORY(lcStartup, "orlo.startup", QtWarningMsg)
} // namespace

FirstWindowProbe::FirstWindowProbe(QObject *parent)
    : QObject(parent)
{
    if (lcStartup().isInfoEnabled())
        QCoreApplication::instance()->installEventFilter(this);
}

bool FirstWindowProbe::eventFilter(QObject *watched, QEvent *event)
{
    // Only an Expose that leaves a window actually exposed counts; every other event passes on
    // untouched.
    if (event->type() != QEvent::Expose || !watched->isWindowType() || !static_cast<QWindow *>(watched)->isExposed())
        return false;
    // Removed at the first hit, so the line is written once.
    QCoreApplication::instance()->removeEventFilter(this);
    // The window draws itself while handling this event; the line follows once it has.
    QTimer::singleShot(
        0, this, [name = watched->objectName()] { qCInfo(lcStartup).noquote() << "first window shown:" << name; });
    return false;
}
