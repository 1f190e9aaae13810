#include "app/frmmain.h"
#include "ui_frmmain.h"

#include "app/helpopener.h"
#include "app/helpwindow.h"
#include "app/statuspanels.h"
#include "app/windoworder.h"
#include "archive/frmarchive.h"
#include "base/apppaths.h"
#include "base/appstate.h"
#include "base/portsettings.h"
#include "base/settingsstore.h"
#include "base/twips.h"
#include "dialogs/comportselect.h"
#include "dialogs/entercpy.h"
#include "dialogs/frmabout.h"
#include "documents/documentcommands.h"
#include "documents/documentstate.h"
#include "documents/protocolview.h"
#include "download/downloadcommand.h"
#include "i18n/localizeform.h"
#include "i18n/stringtable.h"
#include "printing/printcommand.h"
#include "widgets/desktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {
constexpr int MinimumWidth = 6400, MinimumHeight = 4000;
constexpr int TextRightMargin = 9000;

// A stored placement value; one that is not a number gives the default.
int placementSetting(const SettingKey &key)
{
    bool ok = false;
    const int value = ReadSetting(key).trimmed().toInt(&ok);
    return ok ? value : settingDefault(key).toInt();
}

// Keeps a stored placement on a screen that exists now: a window whose
// position lies off every screen moves onto the nearest one.
QRect onSomeScreen(QRect frame)
{
    if (QGuiApplication::screenAt(frame.topLeft() + QPoint(40, 10)))
        return frame;
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return frame;
    QScreen *nearest = screens.first();
    qint64 best = std::numeric_limits<qint64>::max();
    for (QScreen *screen : screens) {
        const QPoint delta = screen->availableGeometry().center() - frame.topLeft();
        const qint64 distance = qint64(delta.x()) * delta.x() + qint64(delta.y()) * delta.y();
        if (distance < best) {
            best = distance;
            nearest = screen;
        }
    }
    const QRect area = nearest->availableGeometry();
    frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
    frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
    return frame;
}

// The first local file of a drag, if it carries one.
QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}
} // namespace

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::frmMain>())
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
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
    restorePlacement();

    m_document = new DocumentState(this);
    connect(m_document, &DocumentState::changed, this, &frmMain::showDocumentPanel);
    m_document->started();
    UpdatePortPanel();
    connectCommands();
    setUpKeyboardAndAccessibility();
    setAcceptDrops(true);
    connect(&textView(), &ProtocolView::edited, this, &frmMain::RichTextBox1_Edited);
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
    const DocumentState::Panel panel = m_document->panel();
    if (!panel.isFile) {
        m_panels->setDocument(panel.text, {}, {});
        return;
    }
    // A path: the state marker and the file's name stay whole, the folder
    // gives way when the room is short.
    const qsizetype cut = std::max(panel.text.lastIndexOf(QLatin1Char('/')), panel.text.lastIndexOf(QDir::separator()));
    const QString folder = cut > 0 ? panel.text.left(cut) : QString();
    QString head, tail = panel.text.mid(folder.size());
    if (panel.fileEdited) {
        const QString marker = ResText(1120);
        const qsizetype at = marker.indexOf(QStringLiteral("%1"));
        head = marker.left(at);
        tail += marker.mid(at + 2);
    }
    m_panels->setDocument(head, folder, tail);
}

void frmMain::RichTextBox1_Edited()
{
    // Whatever the user changes in the view is worth a question before it is lost.
    m_document->edited(!textView().document()->isEmpty());
}

void frmMain::setUpKeyboardAndAccessibility()
{
    // F10 opens the first menu, as in the legacy toolkit; the fixed menu
    // texts carry no mnemonics and the items no shortcut keys.
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        const QList<QAction *> menus = menuBar()->actions();
        if (!menus.isEmpty())
            menuBar()->setActiveAction(menus.constFirst());
    });
    // Screen readers announce a toolbar button by its tool tip in the chosen
    // language; Ctrl+Tab from the view reaches the buttons.
    for (QAction *action : m_ui->tbToolBar->actions()) {
        QWidget *button = m_ui->tbToolBar->widgetForAction(action);
        if (!button || action->isSeparator())
            continue;
        button->setAccessibleName(action->toolTip());
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(this);
    }
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            button->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        UpdatePortPanel();
}

void frmMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void frmMain::dragMoveEvent(QDragMoveEvent *event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void frmMain::dropEvent(QDropEvent *event)
{
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Questions and messages come after the drop has ended, so the program
    // the file came from is not held up by them.
    QTimer::singleShot(0, this, [this, path] {
        activateWindow();
        OpenFileCommand(*this, path);
    });
}

void frmMain::UpdatePortPanel()
{
    // A long port name (a pseudo-terminal, an adapter's stable path) gives way
    // in its middle; the parameters stay whole.
    m_panels->setPort({}, portNameInForce(), QLatin1Char(':') + lineParametersInForce(SettingKeys::Parameters));
}

QString frmMain::portPanel() const
{
    return m_panels->portText();
}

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
    connect(m_ui->mnuFileExit, &QAction::triggered, this, &frmMain::mnuFileExit_Click);
    connect(m_ui->mnuHelpContents, &QAction::triggered, this, &frmMain::mnuHelpContents_Click);
    connect(m_ui->mnuHelpAbout, &QAction::triggered, this, &frmMain::mnuHelpAbout_Click);
    connect(m_ui->tbToolBar, &QToolBar::actionTriggered, this,
        [this](QAction *button) { tbToolBar_ButtonClick(button->property("Key").toString()); });
}

void frmMain::tbToolBar_ButtonClick(const QString &key)
{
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
    UpdatePortPanel();
}

void frmMain::mnuArchive_Click()
{
    FrmArchive dialog(this);
    dialog.exec();
}

void frmMain::mnuHelpAbout_Click()
{
    frmAbout dialog(this);
    dialog.exec();
}

void frmMain::mnuFileExit_Click()
{
    close();
}

QString frmMain::helpFilePath(qint16 langOffset)
{
    QString name;
    switch (langOffset) {
    case OffsetGerman:
        name = QStringLiteral("helpme_de.txt");
        break;
    case OffsetSpanish:
        name = QStringLiteral("helpme_es.txt");
        break;
    case OffsetItalian:
        name = QStringLiteral("helpme_it.txt");
        break;
    default:
        name = QStringLiteral("helpme_gb.txt");
    }
    return helpDirectory() + QLatin1Char('/') + name;
}

void frmMain::mnuHelpContents_Click()
{
    const QString path = helpFilePath(appState().LangOffset);
    if (!QFileInfo(path).isFile()) {
        desktop().warning(this, ResText(1071), ResText(1088).arg(QDir::toNativeSeparators(path)));
        return;
    }
    // Without a program for text files the help is shown here.
    desktop().openExternally(path, *this, [this, path] {
        auto *window = new HelpWindow(path, this);
        window->show();
        window->activateWindow();
    });
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // The close box asks like Exit does: closing silently would lose the protocol.
    if (appState().DataUnsaved != FlagFalse) {
        switch (askAboutUnsavedData()) {
        case UnsavedAnswer::Save:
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
    storePlacement();
    DocumentState::storeWorkDir();
    event->accept();
}

QMenu *frmMain::createPopupMenu()
{
    return nullptr;
}

void frmMain::restorePlacement()
{
    const qreal dpi = logicalDpiX();
    const QRect stored(twipsToPixels(placementSetting(SettingKeys::MainLeft), dpi),
        twipsToPixels(placementSetting(SettingKeys::MainTop), dpi),
        twipsToPixels(placementSetting(SettingKeys::MainWidth), dpi),
        twipsToPixels(placementSetting(SettingKeys::MainHeight), dpi));
    const QRect placed = onSomeScreen(stored);
    resize(placed.size().expandedTo(minimumSize()));
    move(placed.topLeft());
}

void frmMain::storePlacement()
{
    // Only a window in its normal state tells where the user wants it.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const qreal dpi = logicalDpiX();
    const QPoint position = frameGeometry().topLeft();
    WriteSetting(SettingKeys::MainLeft, QString::number(pixelsToTwips(position.x(), dpi)));
    WriteSetting(SettingKeys::MainTop, QString::number(pixelsToTwips(position.y(), dpi)));
    WriteSetting(SettingKeys::MainWidth, QString::number(pixelsToTwips(width(), dpi)));
    WriteSetting(SettingKeys::MainHeight, QString::number(pixelsToTwips(height(), dpi)));
}
