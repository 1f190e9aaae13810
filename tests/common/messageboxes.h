#pragma once
// Answers every message box that opens, for as long as it lives: with the
// next queued button, else with OK (a box without OK with its first button).
// It records each box's title and text: the real boxes of the commands, read
// as the user would read them.
#include "common/modalwindow.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QObject>
#include <QStringList>

#include <functional>

class MessageBoxes : public QObject
{
public:
    MessageBoxes() { answerNextBox(); }

    QStringList titles;
    QStringList texts;
    QList<QMessageBox::StandardButton> answers;
    // Runs while a box is on screen, before it is answered: what a crash at
    // that moment would leave behind.
    std::function<void()> whileShown;

private:
    void answerNextBox()
    {
        answerNextWindow<QMessageBox>([this](QMessageBox &box) { answer(box); }, nullptr, this, -1);
    }

    void answer(QMessageBox &box)
    {
        titles << box.windowTitle();
        texts << box.text();
        if (whileShown)
            whileShown();
        QAbstractButton *button = nullptr;
        if (answers.isEmpty()) {
            button = box.button(QMessageBox::Ok);
            if (!button)
                button = box.buttons().value(0);
        } else if (!(button = box.button(answers.takeFirst()))) {
            texts << QStringLiteral("<the box had no such button>");
            button = box.escapeButton() ? box.escapeButton() : box.buttons().value(0);
        }
        button->click();
        answerNextBox();
    }
};
