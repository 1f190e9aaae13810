#include "dialogs/entercpy.h"
#include "ui_entercpy.h"

#include "base/settingsstore.h"
#include "dialogs/labelroom.h"
#include "i18n/localizeform.h"
#include "widgets/enterkey.h"

#include <QKeyEvent>

// A normal window with all its buttons (it still runs modally); the controls
// keep their design places whatever its size.
EnterCpy::EnterCpy(QWidget *parent)
    : QDialog(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
            | Qt::WindowCloseButtonHint)
    , m_ui(std::make_unique<Ui::EnterCpy>())
{
    m_ui->setupUi(this);
    LocalizeForm(*this);
    const QList<LabelledField> rows { { m_ui->Label1, m_ui->Text1 }, { m_ui->Label2, m_ui->Text2 } };
    makeRoomForLabels(*this, rows, { m_ui->Command1 });
    centreLabelsOnFields(rows);
    m_ui->Text1->setText(ReadSetting(SettingKeys::CpyName));
    m_ui->Text2->setText(ReadSetting(SettingKeys::CpyAdd));
    connect(m_ui->Command1, &QPushButton::clicked, this, &EnterCpy::Command1_Click);
    useLegacyEnterKey(*this);
    m_ui->Command1->setFocus();
}

EnterCpy::~EnterCpy() = default;

void EnterCpy::keyPressEvent(QKeyEvent *event)
{
    // There is no Cancel button for Esc to press; the close box is the way out.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void EnterCpy::Command1_Click()
{
    WriteSetting(SettingKeys::CpyName, m_ui->Text1->text());
    WriteSetting(SettingKeys::CpyAdd, m_ui->Text2->text());
    accept();
}
