#include "dialogs/entercpy.h"

EnterCpy::EnterCpy(QWidget *parent)
    : QDialog(parent)
{
}
