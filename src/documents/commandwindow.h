#pragma once
// What a command may use of the main window: the window that owns its
// dialogs and messages, the text view, the unsaved-data question and status
// bar panel 1. frmMain implements it; the commands (Open, Save, Close,
// Download, Print) see nothing else of the window, so they do not depend on it.
#include <QString>

class ProtocolView;
class QWidget;

class CommandWindow
{
public:
    virtual QWidget &owner() = 0;
    virtual ProtocolView &textView() = 0;
    // Asks about unsaved text. True when the calling command may go on.
    virtual bool ConfirmDiscard() = 0;
    // Status bar panel 1: the document state or the path of the file.
    virtual void setDocumentPanel(const QString &text) = 0;

protected:
    ~CommandWindow() = default;
};
