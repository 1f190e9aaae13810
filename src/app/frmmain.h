#pragma once
// The program's only non-modal window: text view, toolbar, status bar, menus.
// It routes each command to its handler in the subsystem that owns it
// (download/, documents/, printing/, dialogs/, app/help) and offers the
// commands what they may use of it through CommandWindow. Its placement,
// keys, file drops and status panels live in files of their own beside it.
#include "documents/commandwindow.h"

#include <QMainWindow>
#include <memory>

class DocumentState;
class ProtocolView;
class StatusPanels;
class WindowOrder;

namespace Ui {
class frmMain;
}

class frmMain : public QMainWindow, public CommandWindow
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    QWidget &owner() override { return *this; }
    ProtocolView &textView() override;

    DocumentState &document() override;
    // Status bar panel 1: the document state or the path of the file. While
    // the view holds unsaved edits, a path is shown with a "not saved" marker.
    QString documentPanel() const;
    // What panel 1 shows in full: the text above, with the marker when due.
    QString documentPanelShown() const;
    // Status bar panel 2: port, a colon and the line parameters in force.
    void UpdatePortPanel();
    QString portPanel() const;

    // Asks about unsaved text. True when the calling command may go
    // on: nothing was unsaved, the user declined to save, or the save completed.
    bool ConfirmDiscard() override;

    // The commands of the menus and the toolbar.
    void mnuLoad_Click();
    void mnuFileOpen_Click();
    bool mnuFileSave_Click();
    void mnuFileClose_Click();
    void mnuFilePrint_Click();
    void mnuEnterCpy_Click();
    void mnuCOMPort_Click();
    void mnuArchive_Click();
    void mnuArchiveBrowse_Click();
    void mnuFileExit_Click();
    void mnuHelpContents_Click();
    void mnuHelpAbout_Click();
    // Dispatch of a toolbar button by its key.
    void tbToolBar_ButtonClick(const QString &key);

    // No menu on the menu bar or the toolbar: Qt's would offer to hide the
    // toolbar, with no way back but that menu.
    QMenu *createPopupMenu() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    // Panel 2 follows a port stored meanwhile (by the simulator, for one).
    void changeEvent(QEvent *event) override;

private:
    enum class UnsavedAnswer { Save, Discard, Cancel };
    UnsavedAnswer askAboutUnsavedData();
    void connectCommands();
    void RichTextBox1_Edited();
    void showDocumentPanel();

    std::unique_ptr<Ui::frmMain> m_ui;
    StatusPanels *m_panels = nullptr;
    DocumentState *m_document = nullptr;
    WindowOrder *m_windowOrder = nullptr;
};
