#include "download/downloadcommand.h"

#include "app/frmmain.h"

void DownloadCommand(frmMain &)
{
}
