#include "dialogs/frmsecret.h"
#include "ui_frmsecret.h"

#include "base/settingsstore.h"
#include "widgets/enterkey.h"

FrmSecret::FrmSecret(QWidget *parent)
    : OkOnlyDialog(parent)
    , m_ui(std::make_unique<Ui::FrmSecret>())
{
    m_ui->setupUi(this);
    m_ui->Text1->setText(ReadSetting(SettingKeys::Secret));
    connect(m_ui->OkClick, &QPushButton::clicked, this, &FrmSecret::OkClick_Click);
    useLegacyEnterKey(*this);
    m_ui->OkClick->setFocus();
}

FrmSecret::~FrmSecret() = default;

void FrmSecret::OkClick_Click()
{
    // Exactly as typed: blanks are kept, and an empty text turns the override off.
    WriteSetting(SettingKeys::Secret, m_ui->Text1->text());
    accept();
}
