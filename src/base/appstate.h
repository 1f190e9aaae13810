#pragma once
// The record through which the windows and commands of one run talk to each
// other. Flags are 16-bit: -1 for true, 0 for false, as the stored files and
// the rest of the program expect.
#include "base/downloadreport.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

using Flag = qint16;
inline constexpr Flag FlagTrue = -1;
inline constexpr Flag FlagFalse = 0;

// A port handle is the open port itself (serial/downloadport.h), made by
// OpenComPort and ended by CloseComPort; null when opening failed.
class DownloadPort;
using SerialHandle = DownloadPort *;
inline constexpr SerialHandle InvalidPortHandle = nullptr;

struct AppState
{
    qint16 LangOffset = 0; // 0 English, 1000 German, 2000 Spanish, 3000 Italian
    Flag DataUnsaved = FlagFalse; // the view holds downloaded text not yet saved
    Flag NoData = FlagFalse; // nothing downloaded or opened yet (-1 once the main window loads)
    Flag DialogOk = FlagFalse; // the last download window or print dialog ended with success
    qint16 PrintSelection = 0; // 0 or 1: print only the selection
    QString CurrentFile; // protocol file last opened or saved
    QString PrinterName; // device name of the printer chosen for printing
    QByteArray LineBuffer; // the line being assembled during a download (Windows-1252 bytes)
    QString WorkDir; // initial directory of the file dialogs
    SerialHandle PortHandle = InvalidPortHandle; // the open port during a download, which its window polls
    // Beyond DialogOk: how the last download window ended, for its command.
    DownloadReport LastDownload;
};

// The one record of the running program.
AppState &appState();
// Back to the initial values; for tests that run several scenarios in one process.
void resetAppState();
