// Measures the archive's checks and searches against their targets, over an
// archive of 10,000 protocols of 5 kB with its log, as the program writes them:
//   orlo-stelvo-qvl verify DIR: at most 2 times sha256sum over the same files;
//   orlo-stelvo-qvl grep PATTERN DIR: at most 2 times GNU grep -r -F over the
//   protocols decoded into plain text files;
//   the search core (what the archive window runs), case ignored: at most 1 s.
// Each pair runs in turns, so that both meet the same load; the best of 5
// runs after one that warms the page cache.
#include "archive/protocolsearch.h"
#include "common/benchenv.h"
#include "common/benchresult.h"
#include "common/samplearchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <functional>

namespace {
using SampleArchive::Protocols;
constexpr int Runs = 5;
// A line that one protocol holds.
const QString Pattern = QStringLiteral("Protokoll 04711");

// Seconds of one run; the program must end with one of the statuses given.
double runSeconds(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
    QList<int> statuses = { 0 })
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit
        || !statuses.contains(process.exitCode()))
        qFatal("%s did not run", qPrintable(program));
    return timer.nsecsElapsed() / 1e9;
}

struct Pair
{
    double ours = 1e9;
    double reference = 1e9;
};

// Best of `Runs` runs of each, in turns, after one warming run of each.
Pair inTurns(const std::function<double()> &ours, const std::function<double()> &reference)
{
    Pair best;
    for (int round = 0; round <= Runs; ++round) {
        const double a = reference();
        const double b = ours();
        if (round > 0) {
            best.reference = std::min(best.reference, a);
            best.ours = std::min(best.ours, b);
        }
    }
    return best;
}
} // namespace

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QCoreApplication application(argc, argv);
    const QString archive = QDir(environment.root()).filePath(QStringLiteral("archive"));
    const QString twins = QDir(environment.root()).filePath(QStringLiteral("twins"));
    std::printf("making %d protocols of %lld bytes ...\n", Protocols, qlonglong(SampleArchive::ProtocolSize));
    std::fflush(stdout);
    const QStringList files = SampleArchive::make(archive, twins);

    // The companion reads the settings of this run, not the user's.
    QProcessEnvironment children = QProcessEnvironment::systemEnvironment();
    children.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(environment.root()).filePath(QStringLiteral("config")));
    children.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    const QString tool = QStringLiteral(ORLO_QVL_TOOL);

    const Pair verify = inTurns(
        [&] {
            return runSeconds(tool, { QStringLiteral("verify"), archive }, children);
        },
        [&] { return runSeconds(QStringLiteral("sha256sum"), files, children); });
    const double verifyRatio = verify.ours / verify.reference;
    std::printf("verify %.3f s, sha256sum %.3f s: %.2fx\n", verify.ours, verify.reference, verifyRatio);
    printResult("archive.verify", verify.ours, "s", verify.reference, "<=2x", verdictOf(verifyRatio <= 2),
        "orlo-stelvo-qvl verify vs. sha256sum of the same 10,000 files (best of 5)");

    const auto grepPair = [&](const QStringList &options) {
        return inTurns(
            [&] {
                return runSeconds(tool,
                    QStringList { QStringLiteral("grep") } + options + QStringList { Pattern, archive }, children,
                    { 0, 1 });
            },
            [&] {
                return runSeconds(QStringLiteral("grep"),
                    QStringList { QStringLiteral("-r"), QStringLiteral("-F") } + options
                        + QStringList { Pattern, twins },
                    children, { 0, 1 });
            });
    };
    const Pair grep = grepPair({});
    const double grepRatio = grep.ours / grep.reference;
    std::printf("grep %.3f s, grep -r -F %.3f s: %.2fx\n", grep.ours, grep.reference, grepRatio);
    printResult("archive.grep", grep.ours, "s", grep.reference, "<=2x", verdictOf(grepRatio <= 2),
        "orlo-stelvo-qvl grep vs. GNU grep -r -F over the decoded twins (best of 5)");
    const Pair grepIgnoringCase = grepPair({ QStringLiteral("-i") });
    printResult("archive.grep.i", grepIgnoringCase.ours, "s", grepIgnoringCase.reference, "-", Verdict::Info,
        "the same with -i");

    // What the archive window runs: the files of the folder listed, newest
    // first, and searched without regard to case, one hit per file.
    double search = 1e9;
    for (int round = 0; round <= Runs; ++round) {
        QElapsedTimer timer;
        timer.start();
        ProtocolSearch searcher({ Pattern.toLower(), false, true, true });
        int found = 0;
        searcher.run(*ProtocolSearch::protocolFilesIn(archive), [&](const ProtocolSearch::FileResult &) { ++found; });
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (found != 1)
            qFatal("the search found %d protocols, not 1", found);
        if (round > 0)
            search = std::min(search, seconds);
    }
    std::printf("search core %.3f s\n", search);
    printResult("archive.search", search, "s", 1.0, "<=1s", verdictOf(search <= 1.0),
        "the search core over 10,000 protocols, case ignored (best of 5) vs. 1 s");
    return 0;
}
