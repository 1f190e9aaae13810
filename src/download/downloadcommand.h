#pragma once
// The Download command: fetch one protocol from the controller into the view.
#include "serial/serialinit.h"

#include <QDateTime>
#include <QString>

class CommandWindow;

// What a download runs against besides the desktop: the serial line and the
// clock. Tests put a scripted port and a clock of their own here.
class DownloadLine
{
public:
    virtual ~DownloadLine() = default;
    // The opened port, or InvalidPortHandle with the reason in error; the
    // command closes it with CloseComPort.
    virtual SerialHandle openPort(const QString &portName, const QString &parameters, OpenError &error);
    // The local time, which names archived protocols and dates the log.
    virtual QDateTime now() { return QDateTime::currentDateTime(); }
};

void DownloadCommand(CommandWindow &window);
void DownloadCommand(CommandWindow &window, DownloadLine &line);
