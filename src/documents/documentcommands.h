#pragma once
// The Open, Save and Close commands of the main window.
class frmMain;

void OpenCommand(frmMain &window);
// True when the text was saved; false when nothing was saved (cancelled,
// nothing to save, or a failure that the command reported).
bool SaveCommand(frmMain &window);
void CloseCommand(frmMain &window);
