#pragma once
// Answers a modal window as a user would, from the test. A modal window
// blocks in exec(), so the answer is set up beforehand; it runs once the next
// window of type Window (a QMessageBox, a dialog of the program, any QDialog)
// is open and active. Each window is handed to one answer only.
//
// A window that does not come within `waitMs` is recorded in *missed. With a
// negative time the answer waits as long as `context` lives; an answer that
// sets itself up again this way answers every such window (see MessageBoxes).
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

template <typename Window>
void answerNextWindow(
    std::function<void(Window &)> answer, bool *missed = nullptr, QObject *context = nullptr, int waitMs = 5000)
{
    auto *poll = new QTimer(context ? context : qApp);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        if (window && window->isActiveWindow() && !window->property("answeredByTest").toBool()) {
            poll->stop();
            poll->deleteLater();
            window->setProperty("answeredByTest", true);
            answer(*window);
        } else if (waitMs >= 0 && started->elapsed() > waitMs) {
            poll->stop();
            poll->deleteLater();
            if (missed)
                *missed = true;
        }
    });
    poll->start(5);
}
