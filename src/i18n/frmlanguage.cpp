/*
 * Sets up the fixed-size language chooser. Each of its four buttons stores its string-table offset
 * in AppState::LangOffset and closes the dialog as accepted.
 */
#include "i18n/frmlanguage.h"
#include "ui_frmlanguage.h"

#include "base/appstate.h"
#include "i18n/stringtable.h"
#include "widgets/enterkey.h"

frmLanguage::frmLanguage(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_ui(std::make_unique<Ui::frmLanguage>())
{
    m_ui->setupUi(this);
    // Fixing the size at the laid-out size keeps the user from resizing the dialog.
    setFixedSize(size());
    connect(m_ui->Deutsch, &QPushButton::clicked, this, &frmLanguage::Deutsch_Click);
    connect(m_ui->English, &QPushButton::clicked, this, &frmLanguage::English_Click);
    connect(m_ui->Command1, &QPushButton::clicked, this, &frmLanguage::Command1_Click);
    connect(m_ui->Command2, &QPushButton::clicked, this, &frmLanguage::Command2_Click);
    useLegacyEnterKey(*this);
    m_ui->Deutsch->setFocus();
}

// Defined here, where Ui::frmLanguage is a complete type, so the unique_ptr can delete it.
frmLanguage::~frmLanguage() = default;

void frmLanguage::Deutsch_Click()
{
    choose(OffsetGerman);
}

void frmLanguage::English_Click()
{
    choose(OffsetEnglish);
}

void frmLanguage::Command1_Click()
{
    choose(OffsetSpanish);
}

void frmLanguage::Command2_Click()
{
    choose(OffsetItalian);
}

void frmLanguage::choose(qint16 langOffset)
{
    // The offset is stored before accept, so code that runs once exec returns already sees the
    // chosen language.
    appState().LangOffset = langOffset;
    accept();
}
