/*
 * A print dialog that lists the given printers plus the PDF entry and shows AppState's current
 * printer and its all-or-selection choice. OK writes both back and sets DialogOk. Every other way
 * of closing goes through reject, which clears DialogOk.
 */
#include "printing/dataprint.h"
#include "ui_dataprint.h"

#include "base/appstate.h"
#include "dialogs/labelroom.h"
#include "i18n/localizeform.h"
#include "i18n/stringtable.h"
#include "widgets/dialogsizing.h"
#include "widgets/enterkey.h"

DataPrint::DataPrint(const QStringList &printers, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_ui(std::make_unique<Ui::DataPrint>())
{
    m_ui->setupUi(this);
    // Texts are localised before the option buttons are sized, so the translated texts decide how
    // much room those buttons need.
    LocalizeForm(*this);
    makeRoomForTextHeight(*m_ui->OptAll);
    makeRoomForTextHeight(*m_ui->OptSel);

    const AppState &state = appState();
    m_ui->Combo1->addItems(printers);
    // The PDF entry comes last, after every installed printer.
    m_ui->Combo1->addItem(ResText(1091));
    // findText gives -1 when the stored name is not listed, for example while it is still empty,
    // and index -1 leaves no entry selected.
    m_ui->Combo1->setCurrentIndex(m_ui->Combo1->findText(state.PrinterName, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (state.PrintSelection == 0)
        m_ui->OptAll->setChecked(true);
    else
        m_ui->OptSel->setChecked(true);

    connect(m_ui->OKButton, &QPushButton::clicked, this, &DataPrint::OKButton_Click);
    connect(m_ui->CancelButton, &QPushButton::clicked, this, &DataPrint::CancelButton_Click);
    useLegacyEnterKey(*this);
    fixDialogSize(*this);
    m_ui->OKButton->setFocus();
}

DataPrint::~DataPrint() = default;

void DataPrint::OKButton_Click()
{
    AppState &state = appState();
    // The shown text is taken as is; with no entry selected it is empty.
    state.PrinterName = m_ui->Combo1->currentText();
    state.PrintSelection = m_ui->OptAll->isChecked() ? 0 : 1;
    state.DialogOk = FlagTrue;
    accept();
}

void DataPrint::CancelButton_Click()
{
    reject();
}

void DataPrint::reject()
{
    // Escape and closing the window both reach this override, so DialogOk is false whenever the
    // dialog ends without OK.
    appState().DialogOk = FlagFalse;
    QDialog::reject();
}
