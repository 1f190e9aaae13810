#pragma once
// The language chooser shown at every start. Its texts are fixed: it speaks to
// the user before any language is known.
#include <QDialog>
#include <memory>

namespace Ui {
class frmLanguage;
}

class frmLanguage : public QDialog
{
    Q_OBJECT
public:
    explicit frmLanguage(QWidget *parent = nullptr);
    ~frmLanguage() override;

    // The chooser has no way out but its four buttons.
    void reject() override { }

private:
    void Deutsch_Click();
    void English_Click();
    void Command1_Click(); // Español
    void Command2_Click(); // Italiano
    void choose(qint16 langOffset);

    std::unique_ptr<Ui::frmLanguage> m_ui;
};
