#pragma once
// The help text in a read-only window of the program's own, for a desktop
// that has no program to show text files with.
#include <QDialog>

class QPlainTextEdit;

class HelpWindow : public QDialog
{
    Q_OBJECT
public:
    // path: a help file (UTF-8 text).
    HelpWindow(const QString &path, QWidget *owner);

    QString text() const;

private:
    QPlainTextEdit *m_text = nullptr;
};
