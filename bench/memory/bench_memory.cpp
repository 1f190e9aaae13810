// Memory with a large protocol open: a 10 MB protocol of 150,000 lines is
// opened into the main window the way Open does it (decoded into the working
// file, the working file loaded into the text view). Prints the peak (VmHWM)
// and the resident size (VmRSS) next to the same process before the protocol
// was opened, and the growth next to the file's size. Then the peak while the
// protocol is printed to PDF, measured from a reset of the peak.
// The resident size is also shown after handing freed memory back to the
// system, which tells what the open protocol itself holds.
// There is no target; the figures show what a large protocol costs.
#include "base/appstate.h"
#include "app/frmmain.h"
#include "common/benchenv.h"
#include "common/benchresult.h"
#include "documents/documentcommands.h"
#include "documents/protocolformat.h"
#include "documents/protocolview.h"
#include "printing/pagetexts.h"
#include "printing/printjob.h"
#include "printing/qprintersurface.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
constexpr int LineCount = 150000;
constexpr int LineWidth = 66; // with CR LF and a page break every 60 lines: 10 MB
constexpr double MB = 1e6;

// Written a few lines at a time, so that making the file leaves no mark on the peak.
bool writeProtocol(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray lines;
    for (int n = 1; n <= LineCount; ++n) {
        if (n % 60 == 0) {
            lines += "\f\r\n";
        } else {
            lines += ("  " + QByteArray::number(n).rightJustified(6, '0')
                         + "  Naht 12  \xc4\xd6\xdc \xe4\xf6\xfc\xdf  I=183.4 kA  t=1.25 s  20.5 \xb0"
                           "C  350 \xb5m  OK")
                         .leftJustified(LineWidth, ' ', true)
                + "\r\n";
        }
        if (n % 1000 == 0 || n == LineCount) {
            if (file.write(ProtocolFormat::encode(lines).bytes) < 0)
                return false;
            lines.clear();
        }
    }
    return file.flush();
}

// A field of /proc/self/status in bytes, e.g. "VmHWM" (kB there).
double statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        qFatal("no /proc/self/status");
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() * 1024;
    }
    qFatal("no %s in /proc/self/status", field);
}

// From here on VmHWM counts anew (Linux 4.0 and later); false where it cannot.
bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1 && clearRefs.flush();
}

// Lets the window lay itself out and paint.
void settle()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

struct Memory
{
    double peak = 0;
    double resident = 0;
};

Memory memoryNow()
{
    return { statusBytes("VmHWM"), statusBytes("VmRSS") };
}
} // namespace

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QApplication application(argc, argv);
    const QString protocol = environment.root() + QStringLiteral("/protocol.qvl");
    if (!writeProtocol(protocol))
        qFatal("cannot write the protocol");
    const double fileBytes = QFile(protocol).size();

    frmMain window;
    window.show();
    settle();
    const Memory before = memoryNow();

    OpenFileCommand(window, protocol);
    settle();
    const Memory open = memoryNow();
    const int lines = window.textView().blockCount();
    if (appState().CurrentFile != protocol || lines < LineCount)
        qFatal("the protocol did not open (%d lines in the view)", lines);

#ifdef __GLIBC__
    malloc_trim(0);
#endif
    const double held = statusBytes("VmRSS");

    QTextStream out(stdout);
    out << QStringLiteral("Protocol of %1 MB, %2 lines, opened into the main window\n")
               .arg(fileBytes / MB, 0, 'f', 2)
               .arg(LineCount)
        << QStringLiteral("                         before   with it open   growth   growth / file size\n")
        << QStringLiteral("  peak (VmHWM)      %1 MB  %2 MB  %3 MB  %4\n")
               .arg(before.peak / MB, 8, 'f', 1)
               .arg(open.peak / MB, 10, 'f', 1)
               .arg((open.peak - before.peak) / MB, 6, 'f', 1)
               .arg((open.peak - before.peak) / fileBytes, 8, 'f', 2)
        << QStringLiteral("  resident (VmRSS)  %1 MB  %2 MB  %3 MB  %4\n")
               .arg(before.resident / MB, 8, 'f', 1)
               .arg(open.resident / MB, 10, 'f', 1)
               .arg((open.resident - before.resident) / MB, 6, 'f', 1)
               .arg((open.resident - before.resident) / fileBytes, 8, 'f', 2)
        << QStringLiteral("  resident after returning freed memory: %1 MB, growth %2 MB, %3 x the file size\n")
               .arg(held / MB, 0, 'f', 1)
               .arg((held - before.resident) / MB, 0, 'f', 1)
               .arg((held - before.resident) / fileBytes, 0, 'f', 2)
        << Qt::endl;
    printResult("memory.open.peak", open.peak / MB, "MB", before.peak / MB, "-", Verdict::Info,
        "peak (VmHWM) with the 10 MB protocol open vs. the window before opening it");
    printResult("memory.open.rss", open.resident / MB, "MB", before.resident / MB, "-", Verdict::Info,
        "resident (VmRSS) with it open vs. before");
    printResult("memory.open.held", held / MB, "MB", before.resident / MB, "-", Verdict::Info,
        "resident with it open, freed memory returned (malloc_trim), vs. before");
    printResult("memory.open.growth", (open.peak - before.peak) / MB, "MB", fileBytes / MB, "-", Verdict::Info,
        "growth of the peak by opening it vs. the file's size");

    if (!resetPeak()) {
        out << "printing: the peak cannot be reset here; not measured" << Qt::endl;
        return 0;
    }
    const Memory beforePrint = memoryNow();
    QPrinterSurface surface;
    const QString header = pageHeader(QStringLiteral("Acme Welding"), QStringLiteral("Hall 4"), QDate::currentDate());
    const PrintJobResult printed
        = printThroughWorkingFile(surface, PrintTarget { {}, environment.root() + QStringLiteral("/protocol.pdf") },
            window.textView().wholeText(), [&] { return header; });
    if (printed.outcome != PrintJobResult::Printed)
        qFatal("printing failed: %s", qPrintable(printed.detail));
    const Memory printing = memoryNow();
    out << QStringLiteral("Printing it to PDF: peak %1 MB from %2 MB resident before (growth %3 MB, %4 x the file)\n")
               .arg(printing.peak / MB, 0, 'f', 1)
               .arg(beforePrint.resident / MB, 0, 'f', 1)
               .arg((printing.peak - beforePrint.resident) / MB, 0, 'f', 1)
               .arg((printing.peak - beforePrint.resident) / fileBytes, 0, 'f', 2)
        << Qt::endl;
    printResult("memory.print.peak", printing.peak / MB, "MB", beforePrint.resident / MB, "-", Verdict::Info,
        "peak while printing it to PDF vs. resident before printing");
    return 0;
}
