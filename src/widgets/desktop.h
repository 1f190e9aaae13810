#pragma once
// What the windows and commands need of the desktop around them: message
// boxes, file and folder dialogs, showing a file or folder with another
// program, the printers and the serial ports the system has. The program
// uses the real desktop (app/realdesktop.*); a test puts in one of its own
// to run windows and commands without the system's dialogs, programs,
// printers or devices.
#include "widgets/filechoice.h"

#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

class PrintingSurface;
struct DetectedPort;
class QObject;
class QWidget;

class Desktop
{
public:
    virtual ~Desktop() = default;

    // A modal message box with the warning icon; the button that closed it.
    virtual QMessageBox::StandardButton warning(QWidget *owner, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
        = 0;
    // The same with the question icon.
    virtual QMessageBox::StandardButton question(QWidget *owner, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
        = 0;
    // The file chosen in a modal file dialog; empty when the user cancelled.
    virtual QString chooseFile(QWidget &owner, const FileChoice &choice) = 0;
    // The folder chosen in a modal folder dialog; empty when cancelled.
    virtual QString chooseFolder(QWidget &owner, const QString &title, const QString &start) = 0;
    // Shows a file or folder with the desktop's program for it, without
    // waiting. When none could show it, `failed` runs in context's thread
    // while context lives: at once, or a moment later.
    virtual void openExternally(const QString &path, QObject &context, std::function<void()> failed) = 0;
    // A surface to print on, which also names the installed printers and
    // the system's default one.
    virtual std::shared_ptr<PrintingSurface> printingSurface() = 0;
    // The serial ports the system reports.
    virtual QList<DetectedPort> serialPorts() = 0;
};

// The desktop in use. The program sets the real one at its start, the test
// mains too; a test may put in its own for a while.
Desktop &desktop();
// Returns the desktop in use until now.
Desktop *setDesktop(Desktop *desktop);
