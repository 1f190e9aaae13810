#pragma once
// The wait cursor while a long operation (reading, saving or printing a large
// protocol) holds the program; hide() before asking the user anything.
#include <QCursor>
#include <QGuiApplication>

class BusyCursor
{
public:
    BusyCursor() { show(); }
    ~BusyCursor() { hide(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    void show()
    {
        if (!m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_shown = true;
    }
    void hide()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
        m_shown = false;
    }

private:
    bool m_shown = false;
};
