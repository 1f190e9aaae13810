#pragma once
// A check of the archive folder (ArchiveVerifier) on a thread of its own, so
// that the archive window shows its records at once and marks them when the
// check is done. A new check replaces the one running.
#include "archive/archiveverifier.h"
#include "archive/backgroundruns.h"

#include <QObject>

class ArchiveCheckRunner : public QObject
{
    Q_OBJECT
public:
    explicit ArchiveCheckRunner(QObject *parent = nullptr);
    ~ArchiveCheckRunner() override;

    // `head`: this computer's "ArchiveHead" for the folder, as the companion's verify takes it.
    void start(const QString &folder, std::optional<ArchiveHead> head);
    bool isRunning() const { return m_running; }

    // For tests: called on the check's thread before each check, where a
    // test can hold it as a folder that never answers would.
    static void setBeforeCheck(std::function<void()> hook);

signals:
    void finished(const ArchiveCheck &check);

private:
    BackgroundRuns m_runs;
    bool m_running = false;
};
