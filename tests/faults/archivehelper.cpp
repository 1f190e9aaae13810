// Archives large protocols into one folder, alternating two of them, all of
// them ending at the same moment (so each takes the next free name), by the
// code the Download command and the station use, until it is killed. Before
// and after each it says so on stdout:
//   orlo_archivehelper <archive folder>
#include "archive/protocolarchive.h"
#include "faults/largeprotocol.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <archive folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QByteArray protocols[] = { largeProtocol(0), largeProtocol(1) };
    const QDateTime end(QDate(2026, 12, 13), QTime(14, 5, 33));
    for (int copy = 0; copy < 1000; ++copy) {
        std::printf("archiving %d\n", copy);
        std::fflush(stdout);
        const ArchiveResult result = archiveProtocol(folder, protocols[copy % 2], end, QStringLiteral("COM1"));
        if (!result.ok()) {
            std::fprintf(stderr, "copy %d failed: %s\n", copy, qPrintable(result.reason));
            return 1;
        }
        std::printf("archived %d\n", copy);
        std::fflush(stdout);
    }
    return 0;
}
