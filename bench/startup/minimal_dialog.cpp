// The reference for start-up: a Qt Widgets program that shows one dialog with
// a label and a button, and reports it on screen exactly as the program does.
#include "app/firstwindowprobe.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const FirstWindowProbe firstWindow;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("minimalDialog"));
    dialog.setWindowTitle(QStringLiteral("Minimal"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("A minimal Qt Widgets dialog.")));
    auto *ok = new QPushButton(QStringLiteral("OK"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(ok);
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}
