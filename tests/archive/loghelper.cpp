// Appends lines to an archive folder's log as fast as it can, as a second
// program writing to the same folder would:
//   orlo_loghelper FOLDER COUNT
#include "archive/downloadlog.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    const DownloadLogEntry entry { QDateTime::currentDateTime(),
        QStringLiteral("writer %1").arg(QCoreApplication::applicationPid()), QStringLiteral("19200,N,8,1"),
        LoggedOutcome::Cancelled, 0, 0, QString(), QByteArray() };
    for (int i = arguments[2].toInt(); i > 0; --i) {
        QString error;
        if (!appendToDownloadLog(arguments[1], entry, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}
