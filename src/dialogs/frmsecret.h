#pragma once
// The hidden override of the line parameters, reached only by a double click
// on the parameter label of the port settings. While the stored text is not
// blank it is used in place of the listed parameters. Fixed English texts.
#include "dialogs/okonlydialog.h"

#include <memory>

namespace Ui {
class FrmSecret;
}

class FrmSecret : public OkOnlyDialog
{
    Q_OBJECT
public:
    explicit FrmSecret(QWidget *parent = nullptr);
    ~FrmSecret() override;

private:
    void OkClick_Click();

    std::unique_ptr<Ui::FrmSecret> m_ui;
};
