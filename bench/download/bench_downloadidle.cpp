// CPU used while the download window polls a controller that never answers.
// Target: under 2 % of one core.
#include "app/frmmain.h"
#include "base/settingsstore.h"
#include "common/benchenv.h"
#include "common/benchresult.h"
#include "common/quietdesktop.h"
#include "download/dataload.h"
#include "download/downloadcommand.h"
#include "simulator/pseudoterminal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>

namespace {
constexpr double TargetPercent = 2.0;
// Milliseconds measured once the dialog has been found; Cancel is clicked at their end.
constexpr int PollingMs = 10000;

// User plus system time of this whole process in microseconds, so work on every thread counts; 1 s
// user and 0.25 s system give 1,250,000.
qint64 cpuMicroseconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto micros = [](const timeval &t) { return qint64(t.tv_sec) * 1000000 + t.tv_usec; };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

} // namespace

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    QTextStream out(stdout);

    PseudoTerminal terminal; // nobody at the other end answers
    if (!terminal.isOpen()) {
        out << "no pseudo-terminal: " << terminal.errorString() << Qt::endl;
        return 2;
    }
    // The port opens on the pseudo-terminal's far end, where nothing ever replies.
    WriteSetting(QStringLiteral("ComPort"), terminal.slavePath());
    frmMain window;

    qint64 cpuStart = 0, cpuEnd = 0;
    QElapsedTimer wall;
    qint64 wallMs = 0;
    // Measured from the window's first paint to just before Cancel.
    QTimer::singleShot(500, [&] {
        // If no DataLoad is the active modal widget at 500 ms, nothing is measured, wallMs stays 0
        // and the run ends with status 2.
        auto *dialog = qobject_cast<DataLoad *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        cpuStart = cpuMicroseconds();
        wall.start();
        // The dialog is the context, so the shot is dropped if the dialog goes first; cpuEnd is
        // read before the click, which keeps Cancel's own work out of the figure.
        QTimer::singleShot(PollingMs, dialog, [&, dialog] {
            cpuEnd = cpuMicroseconds();
            wallMs = wall.elapsed();
            dialog->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        });
    });
    // Created before the command, so any warning the unanswered download raises is recorded rather
    // than waiting in a message box.
    QuietDesktop messages;
    DownloadCommand(window);

    if (wallMs == 0) {
        out << "the download window did not show" << Qt::endl;
        return 2;
    }
    // CPU microseconds over wall microseconds; 150,000 µs of CPU in 10,000 ms gives 100 × 150,000
    // / 10,000,000 = 1.5 %, which passes.
    const double percent = 100.0 * double(cpuEnd - cpuStart) / (double(wallMs) * 1000.0);
    out << "polling an idle line for " << wallMs << " ms\n"
        << "  CPU " << qSetRealNumberPrecision(3) << percent << " % of one core  (target < " << TargetPercent << " %)\n"
        << (percent < TargetPercent ? "PASS" : "FAIL") << Qt::endl;
    printResult("idle.cpu", percent, "%", TargetPercent, "<2%", verdictOf(percent < TargetPercent),
        "CPU of one core while polling an idle line, vs. target");
    return percent < TargetPercent ? 0 : 1;
}
