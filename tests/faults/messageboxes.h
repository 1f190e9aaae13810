#pragma once
// Answers every message box that opens with OK, recording its title and
// text: the real boxes of the commands, read as the user would read them.
#include <QObject>
#include <QStringList>
#include <QTimer>

class MessageBoxes : public QObject
{
public:
    MessageBoxes();

    QStringList titles;
    QStringList texts;

private:
    void answerOpenBox();

    QTimer m_timer;
};
