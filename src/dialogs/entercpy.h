#pragma once
// Company name and note for the page header. Both are read afresh at every
// opening and written together by OK only; the close box stores nothing.
#include <QDialog>
#include <memory>

namespace Ui {
class EnterCpy;
}

class EnterCpy : public QDialog
{
    Q_OBJECT
public:
    explicit EnterCpy(QWidget *parent = nullptr);
    ~EnterCpy() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Command1_Click();

    std::unique_ptr<Ui::EnterCpy> m_ui;
};
