#pragma once
// What a command may use of the main window: the window that owns its
// dialogs and messages, the text view, the unsaved-data question and the
// document's state, which panel 1 shows. frmMain implements it; the commands (Open, Save, Close,
// Download, Print) see nothing else of the window, so they do not depend on it.
class DocumentState;
class ProtocolView;
class QWidget;

class CommandWindow
{
public:
    virtual QWidget &owner() = 0;
    virtual ProtocolView &textView() = 0;
    // Asks about unsaved text. True when the calling command may go on.
    virtual bool ConfirmDiscard() = 0;
    // Told what happened to the text; panel 1 follows it.
    virtual DocumentState &document() = 0;

protected:
    ~CommandWindow() = default;
};
