#pragma once
// How the last download window ended: written by the window as it closes,
// read by the Download command once it has closed (AppState::LastDownload).
#include <QString>

enum class DownloadOutcome {
    Completed, // the line fell silent after the controller had sent
    Broken, // the line failed while receiving; what arrived is written
    Cancelled, // Cancel while polling; nothing was written
    PortLost, // the line failed while polling; nothing was written
};

struct DownloadReport
{
    enum class End {
        NotEnded, // no download has ended in the window (it went as the program quit)
        NoWorkingFile, // the working file could not be created: nothing was polled
        Ended, // the download ran to its end: see outcome
    };
    End end = End::NotEnded;
    DownloadOutcome outcome = DownloadOutcome::Cancelled;
    QString failureReason; // for Broken and PortLost
    bool fileWriteFailed = false; // a line could not be written to the working file
    QString fileError; // why the working file could not be created or written
    qint64 bytesReceived = 0;
};
