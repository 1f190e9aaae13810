#pragma once
// The Download command: fetch one protocol from the controller into the view.
#include "serial/serialinit.h"

#include <QDateTime>
#include <QString>

class CommandWindow;
class QWidget;

// What the command needs from outside the program: the port and the user's
// attention. Tests put a scripted port and a recorder of messages here.
class DownloadHooks
{
public:
    virtual ~DownloadHooks() = default;
    // The opened port, or InvalidPortHandle with the reason in error; the
    // command closes it with CloseComPort.
    virtual SerialHandle openPort(const QString &portName, const QString &parameters, OpenError &error);
    // A modal warning with only OK, titled "Caution!".
    virtual void showWarning(QWidget &owner, const QString &text);
    // The local time, which names archived protocols and dates the log.
    virtual QDateTime now() { return QDateTime::currentDateTime(); }
};

void DownloadCommand(CommandWindow &window);
void DownloadCommand(CommandWindow &window, DownloadHooks &hooks);
