/*
 * Pins a dialog to its current size, so the user cannot resize it.
 */
#include "widgets/dialogsizing.h"

#include <QWidget>

void fixDialogSize(QWidget &dialog)
{
    dialog.setFixedSize(dialog.size());
}
