#pragma once
// The Download command: fetch one protocol from the controller into the view.
class frmMain;

void DownloadCommand(frmMain &window);
