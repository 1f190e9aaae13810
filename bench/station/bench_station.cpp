// The capture station as a service runs it, measured from outside its
// process: the CPU it takes while it polls a controller that never answers,
// the spacing of its polls on the wire, and with BENCH_SOAK=1 a long run of protocols in a row through the
// simulated controller: every protocol archived, resident memory and open
// file descriptors after the last protocol against after the first.
#include "common/benchresult.h"
#include "simulator/controllersimulator.h"
#include "simulator/pseudoterminal.h"
#include "simulator/ptysimulatorlink.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <thread>

namespace {
constexpr double TargetCpuPercent = 1.0;
constexpr int IdleMs = 20000;
// The number of protocols the soak run sends, and the number it expects to find archived and
// logged.
constexpr int SoakProtocols = 200;
// The largest allowed growth of resident memory from the first protocol to the last: 2 MB.
constexpr double TargetGrowthKb = 2048;
// A poll follows an unanswered one after the read time-out and the pause
// (100 to 150 ms each), and a protocol after its 3 s of silence and one
// read time-out; Slack is what scheduling may add.
constexpr qint64 IdleGapLeast = 200, IdleGapMost = 298, AfterGapLeast = 3100, AfterGapMost = 3149, Slack = 50;
// Protocols sent during the spacing measurement; exactly this many transfer ends are expected.
constexpr int SpacingProtocols = 3;

// One stdout stream shared by all three measurements.
QTextStream out(stdout);

// CPU time of all the process's threads, in nanoseconds.
qint64 cpuNanoseconds(qint64 pid)
{
    // The first field of each thread's schedstat is its time on the CPU in nanoseconds; a thread
    // whose file cannot be opened adds nothing.
    qint64 total = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toLongLong();
    }
    return total;
}

qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // VmRSS is given in kB; the result is -1 when the process or the field is gone.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

int openDescriptors(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::System | QDir::NoDotAndDotDot).size());
}

// Waits, keeping the process's output flowing, until `done` or the time is up.
bool waitFor(const std::function<bool()> &done, qint64 timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Checks done about every 20 ms, with events processed in between, and returns true the moment
    // it holds; the time-out is checked only while it does not.
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

// The station on `port`, with settings and data folders of its own.
class Station
{
public:
    Station(const QString &port, const QString &root)
        : m_archive(root + QStringLiteral("/archive"))
    {
        // Separate config and data homes keep the station's settings and files apart from the
        // user's and from the other runs; its stdout goes to station.out under root.
        QDir().mkpath(m_archive);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(root + QStringLiteral("/station.out"));
        m_process.start(QStringLiteral(ORLO_STATION_PROGRAM),
            { QStringLiteral("--port"), port, QStringLiteral("--archive"), m_archive, QStringLiteral("--lang"),
                QStringLiteral("en") });
        // The constructor returns once the program has started, not once it is polling.
        m_process.waitForStarted();
    }
    ~Station()
    {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        m_process.waitForFinished(10000);
    }
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    // Counts the archived protocols as the .qvl files in the archive folder.
    int archived() const { return int(QDir(m_archive).entryList({ QStringLiteral("*.qvl") }, QDir::Files).size()); }
    int logLines() const
    {
        QFile log(m_archive + QStringLiteral("/downloads.csv"));
        // The first line is not counted: a header and three records give 4 CR LF and a result of
        // 3; a missing file gives 0, and a file without line ends gives -1.
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count("\r\n")) - 1 : 0;
    }

private:
    QString m_archive;
    QProcess m_process;
};

bool idleCpu(const QString &root)
{
    PseudoTerminal terminal; // nobody at the other end answers
    if (!terminal.isOpen()) {
        out << "no pseudo-terminal: " << terminal.errorString() << Qt::endl;
        return false;
    }
    Station station(terminal.slavePath(), root + QStringLiteral("/idle"));
    QThread::msleep(1000); // past the start
    const qint64 before = cpuNanoseconds(station.pid());
    QElapsedTimer wall;
    wall.start();
    QThread::msleep(IdleMs);
    // Example: 60 ms of CPU over 20,000 ms of wall time is 0.3 %.
    const qint64 used = cpuNanoseconds(station.pid()) - before;
    const qint64 wallNs = wall.nsecsElapsed();
    // A station that has exited counts as failed, however little CPU it used.
    const bool polled = station.running();
    const double percent = 100.0 * double(used) / double(wallNs);
    out << "polling an idle line for " << wallNs / 1000000 << " ms\n"
        << "  CPU " << qSetRealNumberPrecision(3) << percent << " % of one core  (target < " << TargetCpuPercent
        << " %)" << Qt::endl;
    printResult("station.idle.cpu", percent, "%", TargetCpuPercent, "<1%",
        verdictOf(polled && percent < TargetCpuPercent),
        "CPU of one core while the station polls an idle line, vs. target");
    return polled && percent < TargetCpuPercent;
}

bool pollSpacing(const QString &root)
{
    PseudoTerminal terminal;
    if (!terminal.isOpen())
        return false;
    PtySimulatorLink link(terminal);
    SimulatorScript script;
    script.protocol = "Weld 001  12,5 kA  0,2 s\r\nWeld 002  12,4 kA  0,2 s\r\n";
    script.repeat = true;
    script.transfers = SpacingProtocols;
    ControllerSimulator simulator(link, script);
    std::atomic_bool stop = false;
    std::thread controller([&] { simulator.run(stop); });
    bool ran = false;
    {
        Station station(terminal.slavePath(), root + QStringLiteral("/spacing"));
        // Waits for three log lines and then for ten more polls, so unanswered polls after the
        // last protocol are sampled too; && ran keeps an earlier time-out counted as a failure.
        ran = waitFor([&] { return station.logLines() >= SpacingProtocols; }, 60000);
        const int polls = simulator.pollCount();
        ran = waitFor([&] { return simulator.pollCount() >= polls + 10; }, 60000) && ran;
    }
    stop = true;
    controller.join();

    const QList<qint64> times = simulator.pollTimes();
    const QList<qint64> ends = simulator.transferEndTimes();
    qint64 idleLeast = LLONG_MAX, idleMost = 0, afterLeast = LLONG_MAX, afterMost = 0;
    // A gap whose two polls frame a transfer end is measured from that end to the next poll; any
    // other gap is measured from poll to poll. Example: polls at 1,000 and 1,230 ms give an idle
    // gap of 230; polls at 5,000 and 8,600 with an end at 5,480 give a gap after a protocol of
    // 3,120.
    for (qsizetype i = 1; i < times.size(); ++i) {
        const auto end = std::find_if(
            ends.cbegin(), ends.cend(), [&](qint64 end) { return end >= times[i - 1] && end < times[i]; });
        const qint64 gap = end == ends.cend() ? times[i] - times[i - 1] : times[i] - *end;
        qint64 &least = end == ends.cend() ? idleLeast : afterLeast;
        qint64 &most = end == ends.cend() ? idleMost : afterMost;
        least = qMin(least, gap);
        most = qMax(most, gap);
    }
    // Idle gaps must lie within 200 to 348 ms and gaps after a protocol within 3,100 to 3,199 ms,
    // and exactly three transfers must have ended.
    const bool idleMet = ran && idleLeast >= IdleGapLeast && idleMost <= IdleGapMost + Slack;
    const bool afterMet
        = ran && ends.size() == SpacingProtocols && afterLeast >= AfterGapLeast && afterMost <= AfterGapMost + Slack;
    out << "poll spacing over " << times.size() << " polls and " << ends.size() << " protocols\n"
        << "  after an unanswered poll " << idleLeast << " to " << idleMost << " ms  (target " << IdleGapLeast << " to "
        << IdleGapMost + Slack << ")\n"
        << "  after a protocol " << afterLeast << " to " << afterMost << " ms  (target " << AfterGapLeast << " to "
        << AfterGapMost + Slack << ")" << Qt::endl;
    // Only the longest gaps go into the results, against the limits without Slack; the shortest
    // ones appear in the text.
    printResult("station.poll.idle", double(idleMost), "ms", double(IdleGapMost), "200..348ms", verdictOf(idleMet),
        "longest gap after an unanswered poll (shortest in the text above), vs. the longest interval");
    printResult("station.poll.after", double(afterMost), "ms", double(AfterGapMost), "3100..3199ms",
        verdictOf(afterMet), "longest gap from a protocol's last byte to the next poll, vs. 3 s and one interval");
    return idleMet && afterMet;
}

bool soak(const QString &root)
{
    PseudoTerminal terminal;
    if (!terminal.isOpen())
        return false;
    // A protocol of about 5 kB, sent as fast as the line takes it.
    QByteArray protocol;
    // 80 lines of 68 bytes each, 5,440 bytes in all.
    for (int line = 1; line <= 80; ++line)
        protocol += "Weld " + QByteArray::number(line).rightJustified(3, '0') + "  12,5 kA  0,2 s  "
            + QByteArray(40, '.') + "\r\n";
    PtySimulatorLink link(terminal);
    SimulatorScript script;
    script.protocol = protocol;
    script.repeat = true;
    script.transfers = SoakProtocols;
    ControllerSimulator simulator(link, script);
    std::atomic_bool stop = false;
    std::thread controller([&] { simulator.run(stop); });

    QElapsedTimer clock;
    clock.start();
    bool ok = false;
    qint64 firstKb = -1, lastKb = -1;
    int firstFds = -1, lastFds = -1, archived = 0, logged = 0;
    {
        Station station(terminal.slavePath(), root + QStringLiteral("/soak"));
        // Measured as after the last one: the first protocol wholly handed
        // over, its log line written, the head moved on.
        if (waitFor([&] { return station.archived() >= 1 && station.logLines() >= 1; }, 10000)) {
            QThread::msleep(500);
            firstKb = residentKb(station.pid());
            firstFds = openDescriptors(station.pid());
            out << "after the first protocol: " << firstKb << " kB resident, " << firstFds << " descriptors"
                << Qt::endl;
            ok = waitFor(
                [&] {
                    const int now = station.archived();
                    // Progress is printed when the count reaches a multiple of 20 that was not
                    // shown before.
                    if (now % 20 == 0 && now != archived)
                        out << "  " << now << " protocols after " << clock.elapsed() / 1000 << " s" << Qt::endl;
                    archived = now;
                    return now >= SoakProtocols;
                },
                qint64(SoakProtocols) * 5000);
            QThread::msleep(500); // the log line of the last one
            lastKb = residentKb(station.pid());
            lastFds = openDescriptors(station.pid());
            archived = station.archived();
            logged = station.logLines();
            // The station must still be running at the end for the run to count.
            ok = ok && station.running();
        }
    }
    stop = true;
    controller.join();

    const qint64 growthKb = lastKb - firstKb;
    out << "after protocol " << archived << ": " << lastKb << " kB resident, " << lastFds << " descriptors; " << logged
        << " log lines; " << clock.elapsed() / 1000 << " s" << Qt::endl;
    // All 200 must be archived and logged within the time allowed, with the station still running.
    const bool allKept = ok && archived == SoakProtocols && logged == SoakProtocols;
    printResult("station.soak.archived", archived, "protocols", SoakProtocols, "=200", verdictOf(allKept),
        "protocols archived and logged in a row, vs. sent");
    printResult("station.soak.rss", double(growthKb) / 1024.0, "MB", TargetGrowthKb / 1024.0, "<=2MB",
        verdictOf(firstKb > 0 && growthKb <= TargetGrowthKb),
        "resident memory after the last protocol minus after the first");
    // Any change in the descriptor count, up or down, fails the check.
    printResult("station.soak.fds", lastFds - firstFds, "fds", 0, "=0", verdictOf(firstFds > 0 && lastFds == firstFds),
        "open file descriptors after the last protocol minus after the first");
    return allKept && growthKb <= TargetGrowthKb && lastFds == firstFds;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir root;
    bool ok = idleCpu(root.path());
    // The call comes before && ok so that each measurement runs even after an earlier one failed.
    ok = pollSpacing(root.path()) && ok;
    // The soak runs only when BENCH_SOAK is exactly 1.
    if (qEnvironmentVariable("BENCH_SOAK") == QLatin1String("1"))
        ok = soak(root.path()) && ok;
    else
        out << "soak run of " << SoakProtocols << " protocols skipped: BENCH_SOAK=1 runs it (about 12 minutes)"
            << Qt::endl;
    return ok ? 0 : 1;
}
