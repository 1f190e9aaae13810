#include "archive/backgroundruns.h"

struct BackgroundRuns::Run
{
    std::atomic_bool cancel = false;
    std::atomic_bool ended = false;
    std::thread thread;
};

BackgroundRuns::BackgroundRuns(QObject &receiver)
    : m_receiver(receiver)
{
}

BackgroundRuns::~BackgroundRuns()
{
    cancel();
    for (const std::unique_ptr<Run> &run : m_runs)
        run->thread.join();
}

void BackgroundRuns::start(Work work)
{
    cancel();
    joinEnded();
    const quint64 generation = ++m_generation;
    auto run = std::make_unique<Run>();
    Run *running = run.get();
    const Deliver deliver = [this, generation](std::function<void()> task) {
        QMetaObject::invokeMethod(
            &m_receiver,
            [this, generation, task = std::move(task)] {
                if (generation == m_generation)
                    task();
            },
            Qt::QueuedConnection);
    };
    running->thread = std::thread([running, work = std::move(work), deliver] {
        work(running->cancel, deliver);
        running->ended = true;
    });
    m_runs.push_back(std::move(run));
}

void BackgroundRuns::cancel()
{
    ++m_generation;
    for (const std::unique_ptr<Run> &run : m_runs)
        run->cancel = true;
}

void BackgroundRuns::joinEnded()
{
    std::erase_if(m_runs, [](const std::unique_ptr<Run> &run) {
        if (!run->ended)
            return false;
        run->thread.join();
        return true;
    });
}
