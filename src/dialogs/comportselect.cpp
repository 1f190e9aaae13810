#include "dialogs/comportselect.h"

ComPortSelect::ComPortSelect(QWidget *parent)
    : QDialog(parent)
{
}
