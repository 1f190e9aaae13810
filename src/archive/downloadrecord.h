#pragma once
// What archiving makes of one finished download. With an archive folder set,
// a download that brought bytes (completed, cut off by a broken line, or with
// a working file that failed part way) is archived as a protocol file holding
// what the working file holds, and every download gets its line in the log:
//
//   Download command -> FinishedDownload -> keepDownloadRecord
//       -> archiveProtocol (protocolarchive.h) -> appendToDownloadLog (downloadlog.h)
//
// Nothing here touches the view or the document state: the user's own Save
// still names the protocol.
#include "archive/downloadlog.h"

#include <QDateTime>
#include <QString>

struct FinishedDownload
{
    QDateTime end; // local time at which the download ended
    QString port;
    QString parameters;
    LoggedOutcome outcome = LoggedOutcome::Completed;
    qint64 bytesReceived = 0;
};

// True when the download left received text in the working file: it
// completed, a broken line cut it short, or the working file failed part way
// (the lines written before the failure stand).
bool broughtText(const FinishedDownload &download);

// Archives and logs the download when archiving is on. Returns what the user
// must be told, in the language in force; empty when all went well or
// archiving is off.
QString keepDownloadRecord(const FinishedDownload &download);
