#pragma once
// What the Print command does once the printer and the range are chosen: the
// text replaces the working file's content, and the working file, read back,
// is printed page by page.
#include "printing/printingsurface.h"

#include <QString>
#include <functional>

struct PrintJobResult
{
    enum Outcome { Printed, WorkingFileNotWritten, WorkingFileNotRead, NotStarted, Failed };
    Outcome outcome = Printed;
    QString detail; // the reason, for a message
};

// header gives the header text of the page being begun (see printPages).
PrintJobResult printThroughWorkingFile(
    PrintingSurface &surface, const PrintTarget &target, const QString &text, const std::function<QString()> &header);
