#include "app/startup.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orlo-stelvo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orlo-Stelvo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/orlo-stelvo.png")));
    return Main(application);
}
