#pragma once
// What the Print command does once the printer and the range are chosen: the
// text replaces the working file's content, and the working file, read back,
// is printed page by page.
#include "printing/printingsurface.h"

#include <QString>
#include <functional>

struct PrintJobResult
{
    enum Outcome { Printed, WorkingFileNotWritten, WorkingFileNotRead, NotStarted, Failed, Cancelled };
    Outcome outcome = Printed;
    QString detail; // the reason, for a message
};

// Told before each page after the first is begun how many of how many pages
// are done; false cancels: no further page is made and the document is ended
// as it stands.
using PrintProgress = std::function<bool(qsizetype done, qsizetype total)>;

// header gives the header text of the page being begun (see printPages).
PrintJobResult printThroughWorkingFile(PrintingSurface &surface, const PrintTarget &target, const QString &text,
    const std::function<QString()> &header, const PrintProgress &progress = {});
