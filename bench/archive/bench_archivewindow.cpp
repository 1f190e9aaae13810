// The archive window over an archive of 10,000 protocols of 5 kB: the time
// from a search text entered to its result on screen (the matching record
// shown and counted) must be at most 1 s. Best of 5 after one that warms
// the page cache; each search runs after the window's own check of the
// folder has ended. Also told: how long the window takes to show its table,
// and a search while that check still runs.
#include "app/frmmain.h"
#include "archive/archivesettings.h"
#include "archive/frmarchivebrowser.h"
#include "common/benchenv.h"
#include "common/benchresult.h"
#include "common/quietdesktop.h"
#include "common/samplearchive.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <cstdio>

namespace {
constexpr int Runs = 5;
// A line that one protocol holds, typed in other letters than it has.
const QString Pattern = QStringLiteral("protokoll 04711");

void waitWhile(const std::function<bool()> &busy)
{
    while (busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Seconds from the text entered to its result painted.
double searchSeconds(FrmArchiveBrowser &window)
{
    auto &find = *window.findChild<QLineEdit *>(QStringLiteral("txtFind"));
    auto &table = *window.findChild<QTableView *>(QStringLiteral("lvwRecords"));
    find.clear();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    find.setText(Pattern);
    waitWhile([&] { return window.isSearching(); });
    table.viewport()->repaint();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (table.model()->rowCount() != 1)
        qFatal("the search shows %d records, not 1", table.model()->rowCount());
    return seconds;
}
} // namespace

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QApplication application(argc, argv);
    QuietDesktop desktop;
    const QString archive = QDir(environment.root()).filePath(QStringLiteral("archive"));
    std::printf(
        "making %d protocols of %lld bytes ...\n", SampleArchive::Protocols, qlonglong(SampleArchive::ProtocolSize));
    std::fflush(stdout);
    SampleArchive::make(archive);
    setArchiveFolder(archive);
    frmMain main;

    double open = 1e9, search = 1e9, searchWhileChecking = 1e9;
    for (int round = 0; round <= Runs; ++round) {
        QElapsedTimer timer;
        timer.start();
        FrmArchiveBrowser window(main, archive);
        window.show();
        QCoreApplication::processEvents();
        const double shown = timer.nsecsElapsed() / 1e9;
        const double duringCheck = searchSeconds(window);
        waitWhile([&] { return window.isChecking(); });
        const double alone = searchSeconds(window);
        if (round > 0) {
            open = std::min(open, shown);
            searchWhileChecking = std::min(searchWhileChecking, duringCheck);
            search = std::min(search, alone);
        }
    }
    std::printf("table of 10,000 records shown %.3f s; search %.3f s, while the check runs %.3f s\n", open, search,
        searchWhileChecking);
    printResult("archive.window.search", search, "s", 1.0, "<=1s", verdictOf(search <= 1.0),
        "the archive window's search over 10,000 protocols, text entered to result shown (best of 5) vs. 1 s");
    printResult("archive.window.open", open, "s", 1.0, "-", Verdict::Info,
        "the archive window with 10,000 records shown, its check still running");
    printResult("archive.window.search.checking", searchWhileChecking, "s", 1.0, "-", Verdict::Info,
        "the same search while the window's check of the folder runs");
    return 0;
}
