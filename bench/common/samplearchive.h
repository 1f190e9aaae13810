#pragma once
// An archive of 10,000 protocols of 5 kB with its log, as the program writes
// them, for the archive's benchmarks; optionally the protocols' decoded
// twins in a folder of their own, for GNU grep to search.
#include "archive/archivechain.h"
#include "archive/downloadlog.h"
#include "documents/protocolformat.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace SampleArchive {
inline constexpr int Protocols = 10'000;
inline constexpr qsizetype ProtocolSize = 5'000;

// Protocol `number` as the controller prints it: a header, numbered welds
// with umlauts, micro and degree signs, a page break every 60 lines.
inline QByteArray protocol(int number)
{
    QByteArray text = "Protokoll " + QByteArray::number(number).rightJustified(5, '0') + "  Station 2\r\n";
    for (int n = 1; text.size() < ProtocolSize - 64; ++n) {
        text += "  " + QByteArray::number((number * 37 + n) % 10000).rightJustified(4, '0')
            + "  Naht \xc4\xd6\xdc \xe4\xf6\xfc\xdf  350.2 \xb5m  20.5 \xb0"
              "C  12.0 kA  OK\r\n";
        if (n % 60 == 0)
            text += "\f\r\n";
    }
    return text;
}

inline void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The archive folder with its log, and the decoded twins unless `twins` is
// empty. Returns the archived files' paths.
inline QStringList make(const QString &archive, const QString &twins = {})
{
    QDir().mkpath(archive);
    if (!twins.isEmpty())
        QDir().mkpath(twins);
    const QDateTime start(QDate(2026, 1, 5), QTime(6, 0));
    QByteArray log = downloadLogHeader();
    QByteArray chain = zeroChain();
    QStringList files;
    for (int i = 0; i < Protocols; ++i) {
        const QByteArray text = protocol(i);
        const QByteArray stored = ProtocolFormat::encode(text).bytes;
        const QDateTime end = start.addSecs(i * 600);
        const QString name = end.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral("_COM1.qvl");
        put(QDir(archive).filePath(name), stored);
        if (!twins.isEmpty())
            put(QDir(twins).filePath(name + QStringLiteral(".txt")), ProtocolFormat::decode(stored));
        const DownloadLogEntry entry { end, QStringLiteral("COM1"), QStringLiteral("19200,N,8,1"),
            LoggedOutcome::Completed, text.size(), text.count('\n'), name, sha256Hex(stored) };
        const QByteArray line = downloadLogLine(entry, chain);
        chain = line.chopped(2).right(64);
        log += line;
        files << QDir(archive).filePath(name);
    }
    put(QDir(archive).filePath(QString::fromLatin1(DownloadLogName)), log);
    return files;
}
} // namespace SampleArchive
