// Measures the protocol file format and the Open command against their targets:
//   encoding and decoding a 50 MB protocol: at least 300 MB/s each, shown next
//   to `cat` of the same file (and the companion program converting it);
//   opening a 10 MB .qvl into the view: at most 1.5 times the time of loading
//   the same plain text into the view;
//   the companion program converting a 200 MB file into a file, either way:
//   at least as fast as `tr` mapping one byte to another over the same file
//   into a file (`cat` copies inside the kernel and is no fair reference).
// The first run of the reference copy pays for fresh memory pages, which
// some virtual machines hand out slowly; later runs reuse memory as a running
// program does, and the targets are judged on the best of those.
#include "base/apppaths.h"
#include "base/appstate.h"
#include "app/frmmain.h"
#include "common/benchresult.h"
#include "documents/documentcommands.h"
#include "documents/protocolformat.h"
#include "documents/protocolview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
constexpr double MB = 1e6;

// A protocol as the controller prints it: numbered welds with umlauts, micro
// and degree signs, and a page break every 60 lines.
QByteArray protocolOfSize(qsizetype bytes)
{
    const QByteArray line("  0815  Naht %1  \xc4\xd6\xdc \xe4\xf6\xfc\xdf  350.2 \xb5m  20.5 \xb0"
                          "C  12.0 kA  OK");
    QByteArray text;
    text.reserve(bytes + 128);
    for (int n = 1; text.size() < bytes; ++n) {
        text += QByteArray(line).replace("%1", QByteArray::number(n % 10000).rightJustified(4, '0'));
        text += "\r\n";
        if (n % 60 == 0)
            text += "\f\r\n";
    }
    return text;
}

double secondsFor(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// The best of several runs, in seconds.
double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, secondsFor(work));
    return best;
}

// Speeds in MB/s of a conversion: its first run, and the best of the next.
struct Speed
{
    double first;
    double best;
};

Speed speedOf(qsizetype bytes, const std::function<void()> &work)
{
    const double first = secondsFor(work);
    return { bytes / MB / first, bytes / MB / bestOf(5, work) };
}

bool report(const char *what, double value, const char *unit, bool met, const char *target)
{
    std::printf("%-44s %10.1f %-5s  target %-10s %s\n", what, value, unit, target, met ? "met" : "MISSED");
    return met;
}

// MB/s of a program reading the file, its output discarded: the best of 5
// runs after one that warms the page cache.
double programSpeed(qsizetype bytes, const QString &program, const QStringList &arguments)
{
    const auto run = [&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            qFatal("%s did not run", qPrintable(program));
    };
    run();
    return bytes / MB / bestOf(5, run);
}

// Seconds of one run of a program, its input and output given as files.
double runSeconds(const QString &program, const QStringList &arguments, const QString &input = {},
    const QString &output = {})
{
    QProcess process;
    if (!input.isEmpty())
        process.setStandardInputFile(input);
    process.setStandardOutputFile(output.isEmpty() ? QProcess::nullDevice() : output);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("%s did not run", qPrintable(program));
    return timer.nsecsElapsed() / 1e9;
}

// The largest resident memory, in MB, of a program while it runs: its high
// water mark, looked at until it ends. (A child's rusage would count the
// memory of this process too, which it shares until it starts the program.)
double peakMemory(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted())
        qFatal("%s did not start", qPrintable(program));
    QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
    double peak = 0;
    while (!process.waitForFinished(5)) {
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                peak = std::max(peak, line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024);
        }
        status.close();
    }
    return peak;
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    // Settings and the working file of this run stay in the temporary directory.
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root.filePath(QStringLiteral("config")));
    QApplication application(argc, argv);
    AppPaths::setWorkingDirForTesting(root.path());
    bool allMet = true;

#ifdef __GLIBC__
    // Freed buffers stay with the program for the next run, as in a long-running one.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
    const QByteArray big = protocolOfSize(50'000'000);
    const Speed copy = speedOf(big.size(), [&] {
        QByteArray copied(big.size(), Qt::Uninitialized);
        std::memcpy(copied.data(), big.constData(), big.size());
    });
    QByteArray stored;
    const Speed encode = speedOf(big.size(), [&] { stored = ProtocolFormat::encode(big).bytes; });
    QByteArray plain;
    const Speed decode = speedOf(stored.size(), [&] { plain = ProtocolFormat::decode(stored); });
    if (plain != big)
        qFatal("the 50 MB protocol did not read back unchanged");
    std::printf("protocol of %.1f MB        first run    best of next 5\n", big.size() / MB);
    std::printf("%-20s %10.1f MB/s %10.1f MB/s\n", "copy (reference)", copy.first, copy.best);
    std::printf("%-20s %10.1f MB/s %10.1f MB/s\n", "encode", encode.first, encode.best);
    std::printf("%-20s %10.1f MB/s %10.1f MB/s\n", "decode", decode.first, decode.best);
    allMet &= report("encode, best", encode.best, "MB/s", encode.best >= 300, ">= 300");
    allMet &= report("decode, best", decode.best, "MB/s", decode.best >= 300, ">= 300");

    // The same files through `cat` and through the companion program, each a
    // process reading the file and writing to /dev/null.
    const QString bigPlain = root.filePath(QStringLiteral("big.txt"));
    const QString bigStored = root.filePath(QStringLiteral("big.qvl"));
    put(bigPlain, big);
    put(bigStored, stored);
    const QString cat = QStringLiteral("cat");
    const QString tool = QStringLiteral(ORLO_QVL_TOOL);
    const double catPlain = programSpeed(big.size(), cat, { bigPlain });
    const double catStored = programSpeed(stored.size(), cat, { bigStored });
    const double toolEncode = programSpeed(big.size(), tool, { QStringLiteral("encode"), bigPlain });
    const double toolDecode = programSpeed(stored.size(), tool, { QStringLiteral("decode"), bigStored });
    std::printf("cat FILE > /dev/null: %.1f MB/s plain, %.1f MB/s .qvl\n", catPlain, catStored);
    std::printf("orlo-stelvo-qvl FILE > /dev/null: encode %.1f MB/s, decode %.1f MB/s\n", toolEncode, toolDecode);
    std::fflush(stdout);
    printResult("qvl.encode", encode.best, "MB/s", catPlain, ">=300MB/s", verdictOf(encode.best >= 300),
        "encode 50 MB in memory (best of 5) vs. cat of the plain file");
    printResult("qvl.decode", decode.best, "MB/s", catStored, ">=300MB/s", verdictOf(decode.best >= 300),
        "decode 50 MB in memory (best of 5) vs. cat of the .qvl file");
    printResult("qvl.encode.tool", toolEncode, "MB/s", catPlain, "-", Verdict::Info,
        "orlo-stelvo-qvl encode, file to /dev/null, vs. cat of the same file");
    printResult("qvl.decode.tool", toolDecode, "MB/s", catStored, "-", Verdict::Info,
        "orlo-stelvo-qvl decode, file to /dev/null, vs. cat of the same file");

    // File to file, 200 MB: the companion program next to `tr`, in turns so
    // that both meet the same load; best of 5 after one warming run.
    {
        const QByteArray huge = protocolOfSize(200'000'000);
        const QString hugePlain = root.filePath(QStringLiteral("huge.txt"));
        const QString hugeStored = root.filePath(QStringLiteral("huge.qvl"));
        const QString hugeBack = root.filePath(QStringLiteral("huge-back.txt"));
        const QString trOut = root.filePath(QStringLiteral("tr.out"));
        put(hugePlain, huge);
        const qsizetype plainBytes = huge.size();
        const QStringList trArguments { QStringLiteral("a"), QStringLiteral("b") };
        double trPlain = 1e9, trStored = 1e9, toolEncodeFile = 1e9, toolDecodeFile = 1e9;
        for (int round = 0; round < 6; ++round) {
            const bool counts = round > 0;
            const double a = runSeconds(QStringLiteral("tr"), trArguments, hugePlain, trOut);
            const double b = runSeconds(tool, { QStringLiteral("encode"), hugePlain, hugeStored });
            const double c = runSeconds(QStringLiteral("tr"), trArguments, hugeStored, trOut);
            const double d = runSeconds(tool, { QStringLiteral("decode"), hugeStored, hugeBack });
            if (counts) {
                trPlain = std::min(trPlain, a);
                toolEncodeFile = std::min(toolEncodeFile, b);
                trStored = std::min(trStored, c);
                toolDecodeFile = std::min(toolDecodeFile, d);
            }
        }
        const qint64 storedBytes = QFileInfo(hugeStored).size();
        QFile back(hugeBack);
        if (!back.open(QIODevice::ReadOnly) || back.readAll() != huge)
            qFatal("the 200 MB protocol did not read back unchanged");
        const double encodeMemory = peakMemory(tool, { QStringLiteral("encode"), hugePlain, hugeStored });
        const double encodeRate = plainBytes / MB / toolEncodeFile, trPlainRate = plainBytes / MB / trPlain;
        const double decodeRate = storedBytes / MB / toolDecodeFile, trStoredRate = storedBytes / MB / trStored;
        std::printf("file to file, %.1f MB: tr %.1f MB/s, encode %.1f MB/s; tr %.1f MB/s, decode %.1f MB/s\n",
            plainBytes / MB, trPlainRate, encodeRate, trStoredRate, decodeRate);
        allMet &= report("encode file to file / tr", encodeRate / trPlainRate, "x", encodeRate >= trPlainRate, ">= 1.0");
        allMet &= report("decode file to file / tr", decodeRate / trStoredRate, "x", decodeRate >= trStoredRate, ">= 1.0");
        printResult("qvl.encode.file", encodeRate, "MB/s", trPlainRate, ">=1.0x", verdictOf(encodeRate >= trPlainRate),
            "orlo-stelvo-qvl encode, 200 MB file to file, vs. tr a b over the same file into a file");
        printResult("qvl.decode.file", decodeRate, "MB/s", trStoredRate, ">=1.0x", verdictOf(decodeRate >= trStoredRate),
            "orlo-stelvo-qvl decode, 200 MB file to file, vs. tr a b over the same file into a file");
        printResult("qvl.tool.memory", encodeMemory, "MB", plainBytes / MB, "-", Verdict::Info,
            "orlo-stelvo-qvl encode of the 200 MB file: largest resident memory vs. the file's size");
        for (const QString &path : { hugePlain, hugeStored, hugeBack, trOut })
            QFile::remove(path);
    }

    const QByteArray text = protocolOfSize(10'000'000);
    const QString plainFile = root.filePath(QStringLiteral("protocol.txt"));
    const QString protocolFile = root.filePath(QStringLiteral("protocol.qvl"));
    put(plainFile, text);
    put(protocolFile, ProtocolFormat::encode(text).bytes);

    frmMain window;
    // Taken in turns, so that both find the view in the same state.
    double loadSeconds = 1e9;
    double openSeconds = 1e9;
    for (int round = 0; round < 3; ++round) {
        loadSeconds = std::min(loadSeconds, secondsFor([&] { window.textView().loadFromFile(plainFile); }));
        openSeconds = std::min(openSeconds, secondsFor([&] {
            appState().DataUnsaved = FlagFalse;
            OpenFileCommand(window, protocolFile);
        }));
    }
    if (appState().CurrentFile.isEmpty())
        qFatal("the 10 MB protocol did not open");
    std::printf("protocol of %.1f MB\n", text.size() / MB);
    std::printf("%-44s %10.3f s\n", "load the plain text into the view", loadSeconds);
    std::printf("%-44s %10.3f s\n", "open the .qvl into the view", openSeconds);
    allMet &= report("open / load", openSeconds / loadSeconds, "x", openSeconds <= 1.5 * loadSeconds, "<= 1.5");
    printResult("qvl.open", openSeconds, "s", loadSeconds, "<=1.5x", verdictOf(openSeconds <= 1.5 * loadSeconds),
        "open a 10 MB .qvl into the view vs. load the same plain text into it");
    return allMet ? 0 : 1;
}
