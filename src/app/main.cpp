#include "app/startup.h"
#include "base/regexthreads.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    keepRegexMatchingOffThreadStorage();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orlo-stelvo"));
    // Lets the desktop match the windows to the installed orlo-stelvo.desktop.
    QApplication::setDesktopFileName(QStringLiteral("orlo-stelvo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/orlo-stelvo.png")));
    return Main(application);
}
