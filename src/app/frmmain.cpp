/*
 * Builds the main window, sizes it in twips against the screen's logical DPI and its stored
 * placement, and wires menus, toolbar, file drops and the view's edits to the command functions
 * and to DocumentState. DocumentState's changed signal drives status panel 1; panel 2 is reread
 * after the port dialog and whenever the window becomes active. Unsaved text is guarded in two
 * places: ConfirmDiscard, which commands call before they replace the text, and closeEvent, which
 * also closes the other windows and then stores the placement and the work directory.
 */
#include "app/frmmain.h"
#include "ui_frmmain.h"

#include "app/filedrops.h"
#include "app/help.h"
#include "app/keyboardaccess.h"
#include "app/statuspanels.h"
#include "app/windoworder.h"
#include "app/windowplacement.h"
#include "archive/browsearchivecommand.h"
#include "archive/frmarchive.h"
#include "base/appstate.h"
#include "base/portsettings.h"
#include "base/twips.h"
#include "dialogs/comportselect.h"
#include "dialogs/entercpy.h"
#include "dialogs/frmabout.h"
#include "documents/documentcommands.h"
#include "documents/documentstate.h"
#include "documents/findbar.h"
#include "documents/protocolview.h"
#include "download/downloadcommand.h"
#include "i18n/localizeform.h"
#include "i18n/stringtable.h"
#include "printing/printcommand.h"
#include "widgets/desktop.h"

#include <QCloseEvent>
#include <QStatusBar>

namespace {
// Twips convert with the logical DPI; at 96 DPI, 1440 twips to the inch, 6400 by 4000 is about 427
// by 267 pixels.
constexpr int MinimumWidth = 6400, MinimumHeight = 4000;
// 9000 twips is 600 pixels at 96 DPI.
constexpr int TextRightMargin = 9000;
} // namespace

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::frmMain>())
{
    m_ui->setupUi(this);
    // Closing only hides the window; the object outlives its close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // closeEvent asks it for the other windows, newest first.
    m_windowOrder = new WindowOrder(this);
    LocalizeForm(*this);

    m_panels = new StatusPanels(this);
    statusBar()->addWidget(m_panels, 1);
    // The default window is just wide enough for both panels in every
    // language; the window's frame resizes it as well as a grip would.
    statusBar()->setSizeGripEnabled(false);

    const qreal dpi = logicalDpiX();
    setMinimumSize(twipsToPixels(MinimumWidth, dpi), twipsToPixels(MinimumHeight, dpi));
    textView().setRightMargin(twipsToPixels(TextRightMargin, dpi));
    const QRect placed = storedPlacement(dpi);
    // expandedTo keeps each side at least the minimum: at 96 DPI a stored 300 by 500 becomes about
    // 427 by 500.
    resize(placed.size().expandedTo(minimumSize()));
    move(placed.topLeft());

    m_document = new DocumentState(this);
    // Connected before started(), so whatever state started() sets can reach panel 1 through
    // changed.
    connect(m_document, &DocumentState::changed, this, &frmMain::showDocumentPanel);
    m_document->started();
    UpdatePortPanel();
    connectCommands();
    setUpKeyboardAccess(*this, *m_ui->tbToolBar, *m_ui->mnuHelpContents);
    // Dropped files go through OpenFileCommand, the same opener the program passes to
    // FileOpenRouter.
    new FileDrops(*this, [this](const QString &path) { OpenFileCommand(*this, path); });
    connect(&textView(), &ProtocolView::edited, this, &frmMain::RichTextBox1_Edited);
    m_ui->fbFindBar->attach(textView());
}

frmMain::~frmMain() = default;

ProtocolView &frmMain::textView()
{
    return *m_ui->RichTextBox1;
}

DocumentState &frmMain::document()
{
    return *m_document;
}

QString frmMain::documentPanel() const
{
    return m_document->panel().text;
}

QString frmMain::documentPanelShown() const
{
    return m_panels->documentText();
}

void frmMain::showDocumentPanel()
{
    m_panels->showDocument(m_document->panel());
}

// Passes whether the view still holds text, so an edit that empties the view reports false to
// DocumentState.
void frmMain::RichTextBox1_Edited()
{
    // Whatever the user changes in the view is worth a question before it is lost.
    m_document->edited(!textView().document()->isEmpty());
}

void frmMain::UpdatePortPanel()
{
    // A long port name (a pseudo-terminal, an adapter's stable path) gives way
    // in its middle; the parameters stay whole.
    m_panels->setPort({}, portNameInForce(), QLatin1Char(':') + lineParametersInForce());
}

QString frmMain::portPanel() const
{
    return m_panels->portText();
}

void frmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The base class handles the event first; only gaining activation, not losing it, rereads the
    // port.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        UpdatePortPanel();
}

// Yes maps to Save and No to Discard; Cancel, or closing the box any other way, maps to Cancel.
// Yes is the default button.
frmMain::UnsavedAnswer frmMain::askAboutUnsavedData()
{
    const auto answer = desktop().warning(
        this, ResText(1071), ResText(1070), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return UnsavedAnswer::Save;
    if (answer == QMessageBox::No)
        return UnsavedAnswer::Discard;
    return UnsavedAnswer::Cancel;
}

bool frmMain::ConfirmDiscard()
{
    // Only FlagFalse counts as saved; any other value of DataUnsaved leads to the question.
    if (appState().DataUnsaved == FlagFalse)
        return true;
    switch (askAboutUnsavedData()) {
    case UnsavedAnswer::Save:
        // Going on after a save that did not complete would discard the very
        // text the user asked to keep.
        return mnuFileSave_Click();
    case UnsavedAnswer::Discard:
        return true;
    case UnsavedAnswer::Cancel:
        break;
    }
    // Reached only by Cancel, so the calling command stops.
    return false;
}

void frmMain::connectCommands()
{
    connect(m_ui->mnuLoad, &QAction::triggered, this, &frmMain::mnuLoad_Click);
    connect(m_ui->mnuFileOpen, &QAction::triggered, this, &frmMain::mnuFileOpen_Click);
    connect(m_ui->mnuFileSave, &QAction::triggered, this, &frmMain::mnuFileSave_Click);
    connect(m_ui->mnuFileClose, &QAction::triggered, this, &frmMain::mnuFileClose_Click);
    connect(m_ui->mnuFilePrint, &QAction::triggered, this, &frmMain::mnuFilePrint_Click);
    connect(m_ui->mnuEnterCpy, &QAction::triggered, this, &frmMain::mnuEnterCpy_Click);
    connect(m_ui->mnuCOMPort, &QAction::triggered, this, &frmMain::mnuCOMPort_Click);
    connect(m_ui->mnuArchive, &QAction::triggered, this, &frmMain::mnuArchive_Click);
    connect(m_ui->mnuArchiveBrowse, &QAction::triggered, this, &frmMain::mnuArchiveBrowse_Click);
    connect(m_ui->mnuFileExit, &QAction::triggered, this, &frmMain::mnuFileExit_Click);
    connect(m_ui->mnuHelpContents, &QAction::triggered, this, &frmMain::mnuHelpContents_Click);
    connect(m_ui->mnuHelpAbout, &QAction::triggered, this, &frmMain::mnuHelpAbout_Click);
    // Buttons are told apart by their "Key" property, not by their text or tool tip.
    connect(m_ui->tbToolBar, &QToolBar::actionTriggered, this,
        [this](QAction *button) { tbToolBar_ButtonClick(button->property("Key").toString()); });
}

void frmMain::tbToolBar_ButtonClick(const QString &key)
{
    // The keys are fixed identifiers on the buttons, so localising the tool tips leaves dispatch
    // alone; an unknown key does nothing, and the result of Save is not used here.
    if (key == QStringLiteral("Laden"))
        mnuLoad_Click();
    else if (key == QStringLiteral("Öffnen"))
        mnuFileOpen_Click();
    else if (key == QStringLiteral("Speichern"))
        mnuFileSave_Click();
    else if (key == QStringLiteral("Drucken"))
        mnuFilePrint_Click();
}

void frmMain::mnuLoad_Click()
{
    DownloadCommand(*this);
}

void frmMain::mnuFileOpen_Click()
{
    OpenCommand(*this);
}

bool frmMain::mnuFileSave_Click()
{
    // The result tells ConfirmDiscard whether the save completed.
    return SaveCommand(*this);
}

void frmMain::mnuFileClose_Click()
{
    CloseCommand(*this);
}

void frmMain::mnuFilePrint_Click()
{
    PrintCommand(*this);
}

void frmMain::mnuEnterCpy_Click()
{
    EnterCpy dialog(this);
    dialog.exec();
}

void frmMain::mnuCOMPort_Click()
{
    ComPortSelect dialog(this);
    dialog.exec();
    // Runs however the dialog was closed, so panel 2 shows the port settings in force afterwards.
    UpdatePortPanel();
}

void frmMain::mnuArchive_Click()
{
    FrmArchive dialog(this);
    dialog.exec();
}

void frmMain::mnuArchiveBrowse_Click()
{
    BrowseArchiveCommand(*this);
}

void frmMain::mnuHelpAbout_Click()
{
    frmAbout dialog(this);
    dialog.exec();
}

void frmMain::mnuHelpContents_Click()
{
    showHelp(*this);
}

void frmMain::mnuFileExit_Click()
{
    // close() runs closeEvent, so Exit and the close box ask the same question.
    close();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // The close box asks like Exit does: closing silently would lose the protocol.
    if (appState().DataUnsaved != FlagFalse) {
        switch (askAboutUnsavedData()) {
        case UnsavedAnswer::Save:
            // The save's result is not consulted; either way the user has to close again.
            mnuFileSave_Click();
            event->ignore(); // Yes saves and keeps the window open
            return;
        case UnsavedAnswer::Cancel:
            event->ignore();
            return;
        case UnsavedAnswer::Discard:
            break;
        }
    }
    // Close every other window, the one opened last first.
    for (QWidget *window : m_windowOrder->openLastFirst()) {
        if (window != this)
            window->close();
    }
    // Reached only when the close goes ahead, so a cancelled close stores neither the placement
    // nor the work directory.
    storePlacement(*this);
    DocumentState::storeWorkDir();
    event->accept();
}

QMenu *frmMain::createPopupMenu()
{
    return nullptr;
}
