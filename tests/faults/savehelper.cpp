// Saves large protocols over one protocol file, alternating two of them, by
// the code the Save command uses, until it is killed. Before and after each
// save it says so on stdout:
//   orlo_savehelper <protocol file> <working-file directory>
#include "base/apppaths.h"
#include "documents/protocolfile.h"
#include "faults/largeprotocol.h"

#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <protocol file> <working-file directory>\n", argv[0]);
        return 2;
    }
    const QString target = QString::fromLocal8Bit(argv[1]);
    AppPaths::setWorkingDirForTesting(QString::fromLocal8Bit(argv[2]));
    const QByteArray protocols[] = { largeProtocol(0), largeProtocol(1) };
    for (int save = 0; save < 1000; ++save) {
        std::printf("saving %d\n", save);
        std::fflush(stdout);
        const ProtocolFileResult result = ProtocolFile::save(protocols[save % 2], target);
        if (!result.ok()) {
            std::fprintf(stderr, "save %d failed: %s\n", save, qPrintable(result.reason));
            return 1;
        }
        std::printf("saved %d\n", save);
        std::fflush(stdout);
    }
    return 0;
}
