/*
 * Filters the window's drag events. Enter and move are accepted only when the drag carries a local
 * file URL. A drop hands that file's path to the opener through the event loop.
 */
#include "app/filedrops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

namespace {
// The first local file of a drag, if it carries one.
QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}
} // namespace

FileDrops::FileDrops(QWidget &window, Opener open)
    : QObject(&window)
    , m_window(window)
    , m_open(std::move(open))
{
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

bool FileDrops::eventFilter(QObject *watched, QEvent *event)
{
    // Events of any other watched object pass through.
    if (watched != &m_window)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        if (droppedFile(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString path = droppedFile(drop->mimeData());
        if (path.isEmpty())
            return false;
        drop->acceptProposedAction();
        // The path is captured by value, so the deferred call does not depend on the drop event,
        // which ends once this filter returns.
        QTimer::singleShot(0, &m_window, [this, path] {
            m_window.activateWindow();
            m_open(path);
        });
        return true;
    }
    default:
        return false;
    }
}
