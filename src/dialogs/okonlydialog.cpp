#include "dialogs/okonlydialog.h"

#include <QCloseEvent>

OkOnlyDialog::OkOnlyDialog(QWidget *parent, Qt::WindowFlags extraFlags)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | extraFlags)
{
}

void OkOnlyDialog::reject()
{
    // Esc lands here; there is no Cancel to press.
}

void OkOnlyDialog::closeEvent(QCloseEvent *event)
{
    // The user's close request (Alt+F4, the window manager) is refused; the
    // program itself may still close the dialog, e.g. when the main window ends.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::reject();
    event->accept();
}
