/*
 * Runs ArchiveVerifier through BackgroundRuns and reports the result by finished(). m_running is
 * set when a run starts and cleared only when a result is delivered. The test hook lives in a
 * function-local static and is copied into each run as it starts.
 */
#include "archive/archivecheckrunner.h"

namespace {
std::function<void()> &beforeCheck()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void ArchiveCheckRunner::setBeforeCheck(std::function<void()> hook)
{
    beforeCheck() = std::move(hook);
}

ArchiveCheckRunner::ArchiveCheckRunner(QObject *parent)
    : QObject(parent)
    , m_runs(*this)
{
}

ArchiveCheckRunner::~ArchiveCheckRunner() = default;

void ArchiveCheckRunner::start(const QString &folder, std::optional<ArchiveHead> head)
{
    m_running = true;
    // The hook is captured by value, so a later setBeforeCheck() does not reach a run already
    // started.
    m_runs.start([this, folder, head, hook = beforeCheck()](
                     const std::atomic_bool &cancel, const BackgroundRuns::Deliver &deliver) {
        if (hook)
            hook();
        ArchiveVerifier verifier(folder, head);
        verifier.setCancelFlag(&cancel);
        const ArchiveCheck check = verifier.run();
        // A cancelled check delivers nothing, so m_running stays true until a later run delivers
        // its result.
        if (!check.cancelled) {
            deliver([this, check] {
                m_running = false;
                emit finished(check);
            });
        }
    });
}
