#include "app/fileopenrouter.h"

#include "app/commandlinefile.h"
#include "app/frmmain.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>

#include <utility>

namespace {
// Off unless QT_LOGGING_RULES="orlo.fileopen.info=true" asks for it.
Q_LOGGING_CATEGORY(lcFileOpen, "orlo.fileopen", QtWarningMsg)

constexpr int RetryMs = 200;

void bringToFront(QWidget &window)
{
    if (window.isMinimized())
        window.showNormal();
    window.raise();
    window.activateWindow();
}
} // namespace

FileOpenRouter::FileOpenRouter(Opener opener, QObject *parent)
    : QObject(parent)
    , m_opener(opener)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &FileOpenRouter::openWhenFree);
}

void FileOpenRouter::request(const QString &path)
{
    if (path.isEmpty())
        return;
    qCInfo(lcFileOpen) << "file to open:" << path;
    m_pending = path;
    // From the event loop, so that a window just shown is drawn first.
    QTimer::singleShot(0, this, &FileOpenRouter::openWhenFree);
}

void FileOpenRouter::receive(const QStringList &arguments)
{
    // The window the user must deal with first: a dialog that is open, else the main window.
    if (QWidget *front = QApplication::activeModalWidget())
        bringToFront(*front);
    else if (m_window)
        bringToFront(*m_window);
    request(fileToOpen(arguments, QDir::currentPath()));
}

void FileOpenRouter::setWindow(frmMain *window)
{
    m_window = window;
    if (!m_pending.isEmpty())
        QTimer::singleShot(0, this, &FileOpenRouter::openWhenFree);
}

void FileOpenRouter::openWhenFree()
{
    if (m_pending.isEmpty() || !m_window)
        return;
    if (m_opening || QApplication::activeModalWidget()) {
        m_retry.start();
        return;
    }
    const QString path = std::exchange(m_pending, QString());
    m_opening = true;
    m_opener(*m_window, path);
    m_opening = false;
}
