// Line assembly throughput: a protocol of typical lines, fed the way the
// download feeds it, one byte at a time, into a device that discards and into
// the working file. Target: at least 100 MB/s.
#include "common/benchenv.h"
#include "common/benchresult.h"
#include "documents/workingfile.h"
#include "download/lineassembler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace {
constexpr double TargetMBps = 100.0;
constexpr qsizetype ProtocolBytes = 32 * 1024 * 1024;
constexpr int Runs = 5;

// Reports every write as fully written and every read as failed, so the run measures the assembler
// and the writer without any storage.
class NullDevice : public QIODevice
{
protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override { return size; }
};

QByteArray protocol()
{
    const QByteArray line = "  17  2024-03-01 12:31:07  12,5 kA  0,20 s  4,1 kN  \xb5\xb0 OK  Schwei\xdf"
                            "punkt\r\n";
    QByteArray bytes;
    bytes.reserve(ProtocolBytes);
    for (int n = 0; bytes.size() < ProtocolBytes; ++n)
        bytes += (n % 60 == 59) ? QByteArray("\x0c") : line;
    return bytes;
}

double megabytesPerSecond(const QByteArray &bytes, QIODevice &device)
{
    double best = 0;
    for (int run = 0; run < Runs; ++run) {
        // Truncating on each run keeps the working file from growing across runs; the writer and
        // the assembler are also made afresh for each run.
        device.open(QIODevice::WriteOnly | QIODevice::Truncate);
        LineWriter writer(device);
        LineAssembler assembler(writer);
        QElapsedTimer clock;
        clock.start();
        assembler.start();
        for (char byte : bytes)
            assembler.feed(quint8(byte));
        assembler.finish();
        device.close();
        // Clamped to 1 ns so that a run too short to measure cannot divide by zero.
        const double seconds = std::max<qint64>(clock.nsecsElapsed(), 1) / 1e9;
        // Rates use 10^6 bytes per MB: 33,554,432 bytes in 0.25 s give about 134 MB/s. Only the
        // fastest run is kept.
        best = std::max(best, bytes.size() / seconds / 1e6);
    }
    return best;
}
} // namespace

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QByteArray bytes = protocol();
    NullDevice null;
    QFile file(WorkingFile());

    // The size is printed in units of 1024 × 1024 bytes, while the rates use 10^6.
    out << "line assembly, " << bytes.size() / (1024 * 1024) << " MB, best of " << Runs << " runs (target "
        << TargetMBps << " MB/s)\n";
    struct Run
    {
        const char *name;
        const char *label;
        QIODevice *device;
        const char *what;
    };
    const Run runs[] = {
        { "lineassembly.discard", "into a discarding device", &null,
            "line assembly into a discarding device vs. target" },
        { "lineassembly.workfile", "into the working file   ", &file,
            "line assembly into the working file vs. target" },
    };
    // Both devices are always measured and printed; met becomes false if either one misses the
    // target.
    bool met = true;
    for (const Run &run : runs) {
        const double rate = megabytesPerSecond(bytes, *run.device);
        out << "  " << run.label << "  " << qSetRealNumberPrecision(4) << rate << " MB/s  ratio to target "
            << rate / TargetMBps << Qt::endl;
        printResult(run.name, rate, "MB/s", TargetMBps, ">=100MB/s", verdictOf(rate >= TargetMBps), run.what);
        met = met && rate >= TargetMBps;
    }
    out << (met ? "PASS" : "FAIL") << Qt::endl;
    return met ? 0 : 1;
}
