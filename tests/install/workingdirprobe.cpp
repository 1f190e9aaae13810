// Prints where the program keeps its working file when run from the directory
// this file is copied to; the package test runs it beside the installed program.
#include "base/apppaths.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orlo-stelvo")); // as the program names itself
    std::printf("%s\n", qPrintable(AppPaths::workingDir()));
    return 0;
}
