#pragma once
// Company name and note for the page header.
#include <QDialog>

class EnterCpy : public QDialog
{
    Q_OBJECT
public:
    explicit EnterCpy(QWidget *parent = nullptr);
};
