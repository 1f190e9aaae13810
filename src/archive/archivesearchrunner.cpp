/*
 * Runs a ProtocolSearch over the given files as a BackgroundRuns task. It passes its results out
 * through closures handed to deliver, which emit found, progressed and finished. Paths that hold
 * the text are gathered in a batch and handed over at intervals. isRunning becomes true in start
 * and false either when a completed search is delivered or at cancel.
 */
#include "archive/archivesearchrunner.h"

#include "archive/protocolsearch.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace {
// How often found files and progress go to the window while a search runs.
constexpr qint64 HandOverMs = 40;
} // namespace

ArchiveSearchRunner::ArchiveSearchRunner(QObject *parent)
    : QObject(parent)
    , m_runs(*this)
{
}

ArchiveSearchRunner::~ArchiveSearchRunner() = default;

void ArchiveSearchRunner::start(const QStringList &files, const QString &text)
{
    m_running = true;
    m_runs.start([this, files, text](const std::atomic_bool &cancel, const BackgroundRuns::Deliver &deliver) {
        // Only regular files: reading anything else put in the folder (a FIFO)
        // could wait for ever, and the window could not close.
        QStringList regular;
        for (const QString &file : files) {
            if (QFileInfo(file).isFile())
                regular << file;
        }
        ProtocolSearch search({ text, false, true, true });
        QStringList batch;
        QElapsedTimer sinceHandOver;
        sinceHandOver.start();
        // The delivered closure copies the batch before it is cleared, so each path is emitted
        // exactly once; the timer restarts the 40 ms interval.
        const auto handOver = [&](qsizetype done, qsizetype total) {
            deliver([this, batch, done, total] {
                if (!batch.isEmpty())
                    emit found(batch);
                emit progressed(done, total);
            });
            batch.clear();
            sinceHandOver.restart();
        };
        const bool completed = search.run(
            regular,
            [&](const ProtocolSearch::FileResult &result) {
                if (!result.hits.isEmpty())
                    batch << result.path;
            },
            [&](qsizetype done, qsizetype total) {
                // The last file always hands over; otherwise hits collect until 40 ms have passed,
                // so reports at 10 ms and 25 ms only add to the batch and one at 41 ms sends it.
                if (done == total || sinceHandOver.elapsed() >= HandOverMs)
                    handOver(done, total);
            },
            &cancel);
        // When there is nothing to search, the window still gets a report of 0 of 0.
        if (regular.isEmpty())
            handOver(0, 0);
        // A cancelled search delivers no finished, and its m_running is left as cancel set it.
        if (completed) {
            deliver([this] {
                m_running = false;
                emit finished();
            });
        }
    });
}

void ArchiveSearchRunner::cancel()
{
    // Cleared at once, without waiting for the background run to stop.
    m_running = false;
    m_runs.cancel();
}
