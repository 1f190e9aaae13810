#pragma once
// The Print command: the view's text, or its selection, on pages.
class frmMain;

void PrintCommand(frmMain &window);
