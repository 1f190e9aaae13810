#pragma once
// A settings dialog without Cancel and without a close box: it closes only
// through its OK button, so what it stored while open stays stored and
// nothing is half-done. Esc and the window manager's close request are ignored.
#include <QDialog>

class OkOnlyDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OkOnlyDialog(QWidget *parent, Qt::WindowFlags extraFlags = {});

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
};
