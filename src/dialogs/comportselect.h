#pragma once
// Port and line parameter settings.
#include <QDialog>

class ComPortSelect : public QDialog
{
    Q_OBJECT
public:
    explicit ComPortSelect(QWidget *parent = nullptr);
};
