#pragma once
// A diagnostic for timing the start from outside: with
// QT_LOGGING_RULES="orlo.startup.info=true" one line goes to standard error
// ("orlo.startup: first window shown: <window>") as soon as the first window
// is on screen and drawn. Off by default, and then it watches nothing.
#include <QObject>

class FirstWindowProbe : public QObject
{
    Q_OBJECT
public:
    // Create before the first window is shown; needs the application object.
    explicit FirstWindowProbe(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
