#pragma once
// The archive window's search: a text looked for in protocol files, decoded
// and without regard to case (ProtocolSearch), on threads of its own. The
// files holding it are handed over in batches as they are found, in the
// order of the files, and the progress a few times a second, so that a
// search through ten thousand protocols keeps the window responsive. A new
// search replaces the one running: its results are no longer heard.
#include "archive/backgroundruns.h"

#include <QObject>
#include <QStringList>

class ArchiveSearchRunner : public QObject
{
    Q_OBJECT
public:
    explicit ArchiveSearchRunner(QObject *parent = nullptr);
    ~ArchiveSearchRunner() override;

    void start(const QStringList &files, const QString &text);
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    // Paths of files that hold the text.
    void found(const QStringList &files);
    void progressed(qsizetype done, qsizetype total);
    // The search went through every file.
    void finished();

private:
    BackgroundRuns m_runs;
    bool m_running = false;
};
