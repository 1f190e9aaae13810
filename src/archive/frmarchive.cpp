#include "archive/frmarchive.h"
#include "ui_frmarchive.h"

#include "archive/archivesettings.h"
#include "archive/makefolder.h"
#include "base/appstate.h"
#include "i18n/localizeform.h"
#include "i18n/stringtable.h"
#include "widgets/desktop.h"
#include "widgets/enterkey.h"

#include <QDir>
#include <QFileInfo>

FrmArchive::FrmArchive(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_ui(std::make_unique<Ui::FrmArchive>())
{
    m_ui->setupUi(this);
    LocalizeForm(*this);
    const QString stored = archiveFolder();
    m_ui->txtFolder->setText(QDir::toNativeSeparators(stored));
    m_ui->chkArchive->setChecked(!stored.isEmpty());

    connect(m_ui->cmdChoose, &QPushButton::clicked, this, &FrmArchive::cmdChoose_Click);
    connect(m_ui->cmdOpenFolder, &QPushButton::clicked, this, &FrmArchive::cmdOpenFolder_Click);
    connect(m_ui->cmdOK, &QPushButton::clicked, this, &FrmArchive::cmdOK_Click);
    connect(m_ui->CancelButton, &QPushButton::clicked, this, &FrmArchive::reject);
    useLegacyEnterKey(*this);
    setFixedSize(sizeHint());
    m_ui->cmdOK->setFocus();
}

FrmArchive::~FrmArchive() = default;

QString FrmArchive::folder() const
{
    return m_ui->txtFolder->text().trimmed();
}

void FrmArchive::showMessage(const QString &text)
{
    desktop().warning(this, ResText(1071), text);
}

bool FrmArchive::ask(const QString &text)
{
    return desktop().warning(this, ResText(1071), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

// Whether the folder is there to be used; a missing one is offered to be made.
bool FrmArchive::folderReady(const QString &folder)
{
    if (folder.isEmpty()) {
        showMessage(ResText(1163));
        return false;
    }
    const QFileInfo info(QDir::fromNativeSeparators(folder));
    if (info.isDir())
        return true;
    if (info.exists()) { // a file, not a folder
        showMessage(ResText(1159).arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath()));
    if (!ask(ResText(1200).arg(shown)))
        return false;
    const QString failure = makeFolder(info.absoluteFilePath());
    if (!failure.isEmpty()) {
        showMessage(ResText(1201).arg(shown, failure));
        return false;
    }
    return true;
}

void FrmArchive::cmdChoose_Click()
{
    const QString start = folder().isEmpty() ? appState().WorkDir : folder();
    const QString chosen = desktop().chooseFolder(*this, ResText(1162), start);
    if (chosen.isEmpty())
        return;
    m_ui->txtFolder->setText(QDir::toNativeSeparators(chosen));
    // Choosing a folder means wanting the archive there.
    m_ui->chkArchive->setChecked(true);
}

void FrmArchive::cmdOpenFolder_Click()
{
    const QString wanted = QDir::fromNativeSeparators(folder());
    if (!folderReady(wanted))
        return;
    // The file manager comes up beside the program; a desktop without one says so.
    desktop().openExternally(
        wanted, *this, [this, wanted] { showMessage(ResText(1202).arg(QDir::toNativeSeparators(wanted))); });
}

void FrmArchive::cmdOK_Click()
{
    if (!m_ui->chkArchive->isChecked()) {
        setArchiveFolder(QString());
        accept();
        return;
    }
    const QString wanted = folder();
    if (!folderReady(wanted))
        return; // the dialog stays open for a folder that can be used
    // Absolute, so that the archive does not move with the working directory.
    setArchiveFolder(QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(wanted)).absoluteFilePath()));
    accept();
}
