#include "documents/documentcommands.h"

#include "app/frmmain.h"

void OpenCommand(frmMain &)
{
}

bool SaveCommand(frmMain &)
{
    return false;
}

void CloseCommand(frmMain &)
{
}

void OpenFileCommand(frmMain &, const QString &)
{
}
