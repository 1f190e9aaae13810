/*
 * Keeps a From and a To QDateEdit from crossing. An event filter marks a box as being typed into
 * when a printable key is pressed and clears the mark on an arrow or page step. A change to a box
 * that is not being typed into makes the other end follow at once; a typed box does so only at
 * editingFinished. changed() is emitted on every change.
 */
#include "widgets/dayrange.h"

#include <QDateEdit>
#include <QKeyEvent>

namespace {
bool isStepKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}
} // namespace

DayRange::DayRange(QDateEdit &from, QDateEdit &to, QObject *parent)
    : QObject(parent)
    , m_from(from)
    , m_to(to)
{
    for (QDateEdit *box : { &m_from, &m_to }) {
        box->installEventFilter(this);
        connect(box, &QDateEdit::dateChanged, this, [this, box] { dayChanged(*box); });
        connect(box, &QDateEdit::editingFinished, this, [this, box] { typingDone(*box); });
    }
}

bool DayRange::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        auto *box = watched == &m_from ? &m_from : &m_to;
        // A key with printable text, such as "1", starts typing in that box. A step key in the box
        // being typed into ends it, so the step moves the other end at once.
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            m_typing = box;
        else if (isStepKey(key->key()) && m_typing == box)
            m_typing = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

void DayRange::dayChanged(QDateEdit &box)
{
    if (m_typing != &box)
        otherEndFollows(box);
    emit changed();
}

void DayRange::typingDone(QDateEdit &box)
{
    if (m_typing != &box)
        return;
    m_typing = nullptr;
    otherEndFollows(box);
    emit changed();
}

void DayRange::otherEndFollows(QDateEdit &box)
{
    if (m_to.date() >= m_from.date())
        return;
    // setDate fires the other box's dateChanged, so dayChanged() runs for that box too and emits
    // changed() again. The dates are then equal, so it goes no further.
    if (&box == &m_from)
        m_to.setDate(m_from.date());
    else
        m_from.setDate(m_to.date());
}
