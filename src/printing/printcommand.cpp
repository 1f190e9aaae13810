#include "printing/printcommand.h"

#include "app/frmmain.h"

void PrintCommand(frmMain &)
{
}
