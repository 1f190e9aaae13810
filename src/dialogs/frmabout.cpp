#include "dialogs/frmabout.h"
#include "ui_frmabout.h"

#include "i18n/localizeform.h"
#include "widgets/dialogsizing.h"
#include "widgets/enterkey.h"

#include <QPixmap>

namespace {
// The notice was laid out for a small bitmap font; with the fonts a system has
// today its eight lines only fit the label's design size at a smaller size.
void shrinkFontToFit(QLabel &label)
{
    QFont font = label.font();
    for (qreal size = font.pointSizeF(); size > 5.0; size -= 0.25) {
        font.setPointSizeF(size);
        const QRect needed
            = QFontMetrics(font).boundingRect(label.contentsRect(), Qt::AlignLeft | Qt::AlignTop, label.text());
        if (needed.height() <= label.contentsRect().height() && needed.width() <= label.contentsRect().width())
            break;
    }
    label.setFont(font);
}
} // namespace

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
    , m_ui(std::make_unique<Ui::frmAbout>())
{
    m_ui->setupUi(this);
    LocalizeForm(*this);
    QFont titleFont = m_ui->lblTitle->font();
    titleFont.setPointSizeF(13.5);
    m_ui->lblTitle->setFont(titleFont);
    shrinkFontToFit(*m_ui->lblDisclaimer);
    const QPixmap picture(QStringLiteral(":/about.bmp"));
    m_ui->picIcon->setPixmap(picture);
    m_ui->picIcon->resize(picture.size());
    // Enter and Esc both press OK: it is the default button and Esc rejects.
    connect(m_ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    useLegacyEnterKey(*this, m_ui->cmdOK);
    fixDialogSize(*this);
    m_ui->cmdOK->setFocus();
}

frmAbout::~frmAbout() = default;
