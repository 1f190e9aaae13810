#pragma once
// The Print command: the view's text, or its selection, on pages with header,
// footer and page numbers, on the current printer or into a PDF file.
#include <QString>
#include <memory>

class CommandWindow;
class PrintingSurface;
class QWidget;

void PrintCommand(CommandWindow &window);

// What the command needs of the desktop beyond its own dialog: the printers,
// the file dialog for a PDF file and the message boxes. Tests put their own in
// place to drive the command offscreen.
class PrintDesktop
{
public:
    virtual ~PrintDesktop() = default;
    virtual std::shared_ptr<PrintingSurface> makeSurface() = 0;
    // The chosen file's path; empty when the user cancelled.
    virtual QString askPdfFileName(QWidget &owner) = 0;
    virtual void showMessage(QWidget &owner, const QString &text) = 0;
};

// nullptr goes back to the real desktop. The caller keeps ownership.
void setPrintDesktop(PrintDesktop *desktop);
