#pragma once
// Port and line parameter settings. Each list stores its choice the moment it
// loses the focus to another control of the dialog (its Validate), not when
// the dialog closes: opening the dialog and pressing OK at once stores nothing,
// so absent settings stay absent. A double click on the parameter label opens
// the hidden override (FrmSecret).
#include "dialogs/okonlydialog.h"
#include "serial/portenumeration.h"

#include <memory>

class QComboBox;

namespace Ui {
class ComPortSelect;
}

class ComPortSelect : public OkOnlyDialog
{
    Q_OBJECT
public:
    explicit ComPortSelect(QWidget *parent = nullptr);
    ~ComPortSelect() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyDesignFonts();
    void Combo1_Validate();
    void Combo2_Validate();
    void OKButton_Click();
    void Label2_DblClick();

    std::unique_ptr<Ui::ComPortSelect> m_ui;
};
