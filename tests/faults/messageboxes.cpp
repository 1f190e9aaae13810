/*
 * Every 5 ms takes the active modal widget; a message box not yet marked answered is marked, so it
 * is recorded once, then recorded, passed to whileShown, and closed by OK or its first button.
 */
#include "faults/messageboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

MessageBoxes::MessageBoxes()
{
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxes::answerOpenBox);
    m_timer.start(5);
}

void MessageBoxes::answerOpenBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || box->property("answered").toBool())
        return;
    box->setProperty("answered", true);
    titles << box->windowTitle();
    texts << box->text();
    if (whileShown)
        whileShown();
    QAbstractButton *ok = box->button(QMessageBox::Ok);
    (ok ? ok : box->buttons().value(0))->click();
}
