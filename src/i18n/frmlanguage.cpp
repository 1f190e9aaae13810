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
    setFixedSize(size());
    connect(m_ui->Deutsch, &QPushButton::clicked, this, [this] { choose(OffsetGerman); });
    connect(m_ui->English, &QPushButton::clicked, this, [this] { choose(OffsetEnglish); });
    connect(m_ui->Command1, &QPushButton::clicked, this, [this] { choose(OffsetSpanish); });
    connect(m_ui->Command2, &QPushButton::clicked, this, [this] { choose(OffsetItalian); });
    useLegacyEnterKey(*this);
    m_ui->Deutsch->setFocus();
}

frmLanguage::~frmLanguage() = default;

void frmLanguage::choose(qint16 langOffset)
{
    appState().LangOffset = langOffset;
    accept();
}
