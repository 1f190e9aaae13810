#include "dialogs/comportselect.h"
#include "ui_comportselect.h"

#include "base/settingsstore.h"
#include "dialogs/dialogfont.h"
#include "dialogs/frmsecret.h"
#include "dialogs/labelroom.h"
#include "dialogs/portchoices.h"
#include "i18n/localizeform.h"
#include "widgets/desktop.h"
#include "widgets/dialogsizing.h"
#include "widgets/enterkey.h"

#include <QAbstractItemView>
#include <QApplication>

namespace {

void fillList(QComboBox &list, const QList<ChoiceItem> &items, const QString &stored)
{
    for (const ChoiceItem &item : items)
        list.addItem(item.text, item.value);
    list.setCurrentIndex(int(PortChoices::indexOf(items, stored)));
    // Long adapter descriptions stay readable in the open list.
    list.view()->setMinimumWidth(list.view()->sizeHintForColumn(0));
}

// Validate is about moving to another control of the same dialog. The list's
// own popup (a window of its own, which takes the focus while open) and other
// windows taking over do not count. By the time FocusOut arrives, the
// application's focus widget is already the one that takes the focus.
bool leavesForAnotherControl(const QEvent &event, const QObject &list, const QWidget &dialog)
{
    if (event.type() != QEvent::FocusOut)
        return false;
    const QWidget *next = QApplication::focusWidget();
    return next && next != &list && next->window() == &dialog;
}

void storeChoice(const QComboBox &list, const SettingKey &key)
{
    if (list.currentIndex() >= 0)
        WriteSetting(key, list.currentData().toString());
}

} // namespace

ComPortSelect::ComPortSelect(QWidget *parent)
    : OkOnlyDialog(parent, Qt::MSWindowsFixedSizeDialogHint)
    , m_ui(std::make_unique<Ui::ComPortSelect>())
{
    m_ui->setupUi(this);
    LocalizeForm(*this);
    applyDesignFonts();
    const QString port = ReadSetting(SettingKeys::ComPort);
    const QString parameters = ReadSetting(SettingKeys::Parameters);
    fillList(*m_ui->Combo1, PortChoices::ports(desktop().serialPorts(), port), port);
    fillList(*m_ui->Combo2, PortChoices::parameters(parameters), parameters);
    m_ui->Combo1->installEventFilter(this);
    m_ui->Combo2->installEventFilter(this);
    m_ui->Label2->installEventFilter(this);
    connect(m_ui->OKButton, &QPushButton::clicked, this, &ComPortSelect::OKButton_Click);
    useLegacyEnterKey(*this);
    fixDialogSize(*this);
    m_ui->OKButton->setFocus();
}

ComPortSelect::~ComPortSelect() = default;

void ComPortSelect::applyDesignFonts()
{
    const QFont font = designFont();
    QFont bold = font;
    bold.setBold(true);
    for (QLabel *label : { m_ui->Label1, m_ui->Label2 }) {
        label->setFont(bold);
        label->adjustSize(); // labels size themselves to their text
    }
    m_ui->Combo1->setFont(font);
    m_ui->Combo2->setFont(font);
    makeRoomForLabels(*this, { { m_ui->Label1, m_ui->Combo1 }, { m_ui->Label2, m_ui->Combo2 } }, { m_ui->OKButton });
}

bool ComPortSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->Combo1 && leavesForAnotherControl(*event, *watched, *this))
        Combo1_Validate();
    else if (watched == m_ui->Combo2 && leavesForAnotherControl(*event, *watched, *this))
        Combo2_Validate();
    else if (watched == m_ui->Label2 && event->type() == QEvent::MouseButtonDblClick) {
        Label2_DblClick();
        return true;
    }
    return OkOnlyDialog::eventFilter(watched, event);
}

void ComPortSelect::Combo1_Validate()
{
    storeChoice(*m_ui->Combo1, SettingKeys::ComPort);
}

void ComPortSelect::Combo2_Validate()
{
    storeChoice(*m_ui->Combo2, SettingKeys::Parameters);
}

void ComPortSelect::OKButton_Click()
{
    // A list that still holds the focus (OK pressed by its key or shortcut)
    // loses it here and stores its choice.
    m_ui->OKButton->setFocus(Qt::OtherFocusReason);
    accept();
}

void ComPortSelect::Label2_DblClick()
{
    FrmSecret secret(this);
    secret.exec();
}
