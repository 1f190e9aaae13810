#include "widgets/typeddate.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
class DateTyping : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QDateEdit *>(watched);
        auto *edit = box ? box->findChild<QLineEdit *>() : nullptr;
        if (!edit || event->type() != QEvent::KeyPress)
            return false;
        const QString typed = static_cast<const QKeyEvent *>(event)->text();
        if (typed.size() != 1 || !typed.at(0).isPrint())
            return false;
        const QString text = edit->text();
        if (edit->hasSelectedText() && edit->selectedText() == text)
            box->setSelectedSection(box->sectionAt(0)); // the key then goes into the first section
        if (typed.at(0).isDigit())
            return false;
        return separatorTyped(*box, *edit, typed.at(0));
    }

private:
    // Takes the key (true) where it would do harm; moves to the next section
    // where the date has one.
    static bool separatorTyped(QDateEdit &box, const QLineEdit &edit, QChar typed)
    {
        const QString text = edit.text();
        const int at = edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition();
        // Right after a separator: the box has already moved on.
        if (at == 0 || !text.at(at - 1).isDigit())
            return true;
        qsizetype next = at;
        while (next < text.size() && text.at(next).isDigit())
            ++next;
        if (next == text.size())
            return true; // the last section: nowhere to move
        if (text.at(next) == typed)
            return false;
        QKeyEvent own(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(text.at(next)));
        QCoreApplication::sendEvent(&box, &own);
        return true;
    }
};
} // namespace

void acceptTypedDates(QDateEdit &box)
{
    box.installEventFilter(new DateTyping(&box));
}
