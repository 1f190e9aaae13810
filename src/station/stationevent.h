#pragma once
// What the capture station has to tell: one event per change that a person
// watching it would want to know of. The program words each in the chosen
// language, one line per event.
#include "archive/downloadlog.h"
#include "documents/workingfile.h"

#include <QString>

struct StationEvent
{
    enum class Kind {
        Started, // detail: the port; file: the spool folder
        Receiving, // the controller has started sending: its first line has come
        Archived, // a protocol is in the archive as `file` (outcome, bytes, lines)
        KeptAsText, // no protocol file can hold it: `file` has its text, `position` the character
        NoData, // the controller started but sent no line: nothing kept
        Spooled, // the archive did not take a new protocol: it waits in the spool (bytes, lines)
        HeldInMemory, // neither the spool nor the archive took a new protocol (bytes, lines; detail: why)
        NotKept, // stopped while held in memory: a protocol (bytes, lines), or a log line (file: its outcome); detail: why
        ArchiveUnreachable, // detail: why; file: the spool folder
        ArchiveReachable,
        PortLost, // detail: the port
        PortBusy, // detail: the port
        PortNotOpened, // detail: the port and the system's reason
        PortPaused, // detail: the port, lent to a download of the program
        PortDenied, // detail: the port and the system's reason: the user may not open it
        PortBack, // detail: the port
        SpoolFailed, // detail: why
        Stopped,
    };
    Kind kind = Kind::Started;
    LoggedOutcome outcome = LoggedOutcome::Completed;
    QString file;
    qint64 bytes = 0;
    qint64 lines = 0;
    QString detail;
    TextPosition position;
};
