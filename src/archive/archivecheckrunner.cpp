#include "archive/archivecheckrunner.h"

ArchiveCheckRunner::ArchiveCheckRunner(QObject *parent)
    : QObject(parent)
    , m_runs(*this)
{
}

ArchiveCheckRunner::~ArchiveCheckRunner() = default;

void ArchiveCheckRunner::start(const QString &folder, std::optional<ArchiveHead> head)
{
    m_running = true;
    m_runs.start([this, folder, head](const std::atomic_bool &cancel, const BackgroundRuns::Deliver &deliver) {
        ArchiveVerifier verifier(folder, head);
        verifier.setCancelFlag(&cancel);
        const ArchiveCheck check = verifier.run();
        if (!check.cancelled) {
            deliver([this, check] {
                m_running = false;
                emit finished(check);
            });
        }
    });
}
