// Prints 20,000 protocol lines into a PDF file the way the Print command does
// (working file, pages, header and footer) and, side by side, the same text
// with a header through enscript and ps2pdf. Prints both times and the ratio.
#include "base/apppaths.h"
#include "common/benchresult.h"
#include "printing/pagetexts.h"
#include "printing/printjob.h"
#include "printing/qprintersurface.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>

#include <sys/resource.h>

namespace {
constexpr int LineCount = 20000;
constexpr int Runs = 5;
// Our elapsed median may be at most 0.8 of enscript's for the run to pass.
constexpr double Target = 0.8;

// Lines shaped like a weld protocol: a record number and measured values.
QString protocolText()
{
    QStringList lines;
    lines.reserve(LineCount);
    for (int i = 1; i <= LineCount; ++i) {
        // Values cycle with the record number; for i = 40 the line shows Weld 40, I=8.30, t=160,
        // F=3.20 and s=0.150.
        lines << QStringLiteral("%1  Weld %2  I=%3 kA  t=%4 ms  F=%5 kN  s=%6 mm  OK")
                     .arg(i, 6)
                     .arg(i % 97, 3)
                     .arg(8.0 + (i % 37) / 10.0, 5, 'f', 2)
                     .arg(120 + i % 53, 4)
                     .arg(2.5 + (i % 11) / 10.0, 4, 'f', 2)
                     .arg(0.1 + (i % 7) / 100.0, 5, 'f', 3);
    }
    // Lines are joined with CR LF, and the last line has no line end.
    return lines.join(QStringLiteral("\r\n"));
}

// Processor time (user + system) of this process and of its finished children.
double cpuSeconds()
{
    double total = 0;
    // Children count only once they have ended and been waited for, which runTool's
    // waitForFinished does for enscript and ps2pdf.
    for (int who : { RUSAGE_SELF, RUSAGE_CHILDREN }) {
        rusage usage {};
        getrusage(who, &usage);
        total
            += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// Both fields stay -1 when no sample was taken.
struct Timing
{
    double wall = -1; // median
    double cpu = -1; // median
};

class Samples
{
public:
    // A failed run records nothing and returns false; the timers frame only the run itself.
    bool add(const std::function<bool()> &run)
    {
        const double cpuBefore = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        if (!run())
            return false;
        m_walls << timer.nsecsElapsed() / 1e9;
        m_cpus << cpuSeconds() - cpuBefore;
        return true;
    }
    Timing median() const { return { middle(m_walls), middle(m_cpus) }; }

private:
    // Takes a copy so that sorting leaves the samples as they are; with 5 values it returns the
    // third smallest, and with an even count the upper of the two middle ones.
    static double middle(QList<double> values)
    {
        std::sort(values.begin(), values.end());
        return values.isEmpty() ? -1 : values[values.size() / 2];
    }
    QList<double> m_walls, m_cpus;
};

// The page count pdfinfo reports, or "?" without poppler-utils.
QString pageCount(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), { pdf });
    // Without pdfinfo the start fails, nothing is read, the pattern does not match and the result
    // is "?".
    process.waitForFinished();
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const QRegularExpressionMatch match = pages.match(QString::fromUtf8(process.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1) : QStringLiteral("?");
}

bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // The tool's error output goes to this process's own, so a failing enscript or ps2pdf shows
    // why it failed.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // Success needs the tool to finish within 10 minutes, exit normally and return 0.
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
} // namespace

int main(int argc, char *argv[])
{
    // Set before QGuiApplication is made, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    // Puts the working file used for printing into the temporary directory.
    AppPaths::setWorkingDirForTesting(dir.path());

    const QString text = protocolText();
    const QString header = pageHeader(QStringLiteral("Acme Welding"), QStringLiteral("Hall 4"), QDate::currentDate());
    const QString textFile = dir.filePath(QStringLiteral("protocol.txt"));
    {
        QFile file(textFile);
        file.open(QIODevice::WriteOnly);
        // enscript gets the same lines in Latin-1, with LF line ends and a final newline.
        file.write(text.toLatin1().replace("\r\n", "\n") + "\n");
    }

    const QString ourPdf = dir.filePath(QStringLiteral("ours.pdf"));
    const auto printOurs = [&] {
        // A fresh surface for every run; the callback returns the same header each time it is
        // asked.
        QPrinterSurface surface;
        const PrintJobResult result
            = printThroughWorkingFile(surface, PrintTarget { {}, ourPdf }, text, [&] { return header; });
        return result.outcome == PrintJobResult::Printed;
    };

    const QString ps = dir.filePath(QStringLiteral("enscript.ps"));
    const QString referencePdf = dir.filePath(QStringLiteral("enscript.pdf"));
    const auto printReference = [&] {
        // A4 paper, 10-point Courier, 66 lines per page and the same header plus the page number
        // ($%), written as PostScript to ps; ps2pdf then turns that into the PDF.
        return runTool(QStringLiteral("enscript"),
                   { "-q", "-M", "A4", "-f", "Courier10", "-L", "66", "--header=" + header + "|Page $%", "-p", ps,
                       textFile })
            && runTool(QStringLiteral("ps2pdf"), { ps, referencePdf });
    };

    // "--ours" times only our side, for a profiler.
    const bool oursOnly = app.arguments().contains(QStringLiteral("--ours"));
    // Taking turns spreads the load of a busy machine evenly over both sides.
    Samples ourSamples, referenceSamples;
    for (int i = 0; i < Runs; ++i) {
        // Our side and enscript's take turns in each round; the reference is skipped with --ours,
        // and any failed run ends the benchmark with 2.
        if (!ourSamples.add(printOurs) || (!oursOnly && !referenceSamples.add(printReference))) {
            std::fprintf(stderr, "a run failed (are enscript and ghostscript installed?)\n");
            return 2;
        }
    }
    const Timing ours = ourSamples.median();
    if (oursOnly) {
        std::printf("%.3f s, %.3f s processor\n", ours.wall, ours.cpu);
        return 0;
    }
    const Timing reference = referenceSamples.median();

    // Example: 1.2 s against 2.0 s gives 0.60, which meets 0.8.
    const double ratio = ours.wall / reference.wall;
    const double cpuRatio = ours.cpu / reference.cpu;
    QTextStream out(stdout);
    out << "Printing " << LineCount << " lines to PDF (" << pageCount(ourPdf) << " pages; enscript "
        << pageCount(referencePdf) << "), median of " << Runs << " runs each, taking turns\n";
    out << QStringLiteral("                                   elapsed   processor\n");
    out << QStringLiteral("  Print command path (Qt PDF)    : %1 s   %2 s\n")
               .arg(ours.wall, 6, 'f', 3)
               .arg(ours.cpu, 6, 'f', 3);
    out << QStringLiteral("  enscript + ps2pdf              : %1 s   %2 s\n")
               .arg(reference.wall, 6, 'f', 3)
               .arg(reference.cpu, 6, 'f', 3);
    out << QStringLiteral("  ratio                          : %1     %2     (target <= %3 elapsed): %4\n")
               .arg(ratio, 6, 'f', 2)
               .arg(cpuRatio, 6, 'f', 2)
               .arg(Target, 0, 'f', 1)
               .arg(ratio <= Target ? QStringLiteral("met") : QStringLiteral("NOT met"));
    out.flush();
    printResult("print.pdf", ours.wall, "s", reference.wall, "<=0.8x", verdictOf(ratio <= Target),
        "20,000 lines to PDF by the Print command's path vs. enscript + ps2pdf (elapsed, median)");
    printResult("print.pdf.cpu", ours.cpu, "s", reference.cpu, "-", Verdict::Info, "the same, processor time (median)");
    // The exit code follows only the elapsed ratio; the processor ratio is for information.
    return ratio <= Target ? 0 : 1;
}
