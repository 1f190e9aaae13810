#pragma once
// Picture, product name, version and the maker's notice. Shown at start-up
// (always English, before the language is chosen) and from the Info menu.
#include <QDialog>
#include <memory>

namespace Ui {
class frmAbout;
}

class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);
    ~frmAbout() override;

private:
    std::unique_ptr<Ui::frmAbout> m_ui;
};
