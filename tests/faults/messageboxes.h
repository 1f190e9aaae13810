#pragma once
// Answers every message box that opens with OK, recording its title and
// text: the real boxes of the commands, read as the user would read them.
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class MessageBoxes : public QObject
{
public:
    MessageBoxes();

    QStringList titles;
    QStringList texts;
    // Runs while a box is on screen, before it is answered: what a crash at
    // that moment would leave behind.
    std::function<void()> whileShown;

private:
    void answerOpenBox();

    QTimer m_timer;
};
