#include "dialogs/frmabout.h"
#include "ui_frmabout.h"

#include "app/dialogsizing.h"
#include "i18n/localizeform.h"

#include <QPixmap>

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , m_ui(std::make_unique<Ui::frmAbout>())
{
    m_ui->setupUi(this);
    LocalizeForm(*this);
    QFont titleFont = m_ui->lblTitle->font();
    titleFont.setPointSizeF(13.5);
    m_ui->lblTitle->setFont(titleFont);
    const QPixmap picture(QStringLiteral(":/about.bmp"));
    m_ui->picIcon->setPixmap(picture);
    m_ui->picIcon->resize(picture.size());
    // Enter and Esc both press OK: it is the default button and Esc rejects.
    connect(m_ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    fixDialogSize(*this);
    m_ui->cmdOK->setFocus();
}

frmAbout::~frmAbout() = default;
