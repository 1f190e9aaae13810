#include "widgets/enterkey.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace {

bool isEnter(const QKeyEvent &key)
{
    if (key.key() == Qt::Key_Return)
        return key.modifiers() == Qt::NoModifier;
    return key.key() == Qt::Key_Enter && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Sees the Enter presses that the focused control left to its dialog.
class EnterKeyFilter : public QObject
{
public:
    EnterKeyFilter(QDialog &dialog, QPushButton *defaultButton)
        : QObject(&dialog)
        , m_dialog(dialog)
        , m_defaultButton(defaultButton)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_dialog || event->type() != QEvent::KeyPress || !isEnter(*static_cast<QKeyEvent *>(event)))
            return false;
        QPushButton *button = qobject_cast<QPushButton *>(m_dialog.focusWidget());
        if (!button)
            button = m_defaultButton;
        if (button && button->isVisible() && button->isEnabled())
            button->click();
        return true;
    }

private:
    QDialog &m_dialog;
    QPushButton *m_defaultButton;
};

} // namespace

void useLegacyEnterKey(QDialog &dialog, QPushButton *defaultButton)
{
    // Without auto-default, no button takes over Enter when it gains the
    // focus, and the dialog does not make one its default when it shows.
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(button == defaultButton);
    }
    dialog.installEventFilter(new EnterKeyFilter(dialog, defaultButton));
}
