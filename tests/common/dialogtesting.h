#pragma once
// Helpers for driving the settings dialogs the way a user does.
#include "base/settingsstore.h"
#include "common/modalwindow.h"
#include "common/testenv.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QSettings>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>
#include <functional>

// The raw store, to tell an absent key from one holding the empty text.
inline bool settingExists(const QString &key)
{
    return QSettings(
        QSettings::NativeFormat, QSettings::UserScope, TestEnvironment::settingsOrganisation(), "Orlo-Stelvo")
        .contains("Settings/" + key);
}

template <typename Widget> Widget &control(const QWidget &window, const char *name)
{
    auto *found = window.findChild<Widget *>(name);
    if (!found)
        qFatal("no control %s", name);
    return *found;
}

// The window manager's close request (the close box, Alt+F4).
// A close request as the platform delivers it (QWindow::close would count as
// the program's own).
inline void closeByWindowManager(QWidget &window)
{
    QCloseEvent request;
    QSpontaneKeyEvent::setSpontaneous(&request);
    QCoreApplication::instance()->notify(window.windowHandle(), &request);
    QCoreApplication::processEvents();
}

inline bool showAndActivate(QWidget &window)
{
    window.show();
    return QTest::qWaitForWindowActive(&window);
}
