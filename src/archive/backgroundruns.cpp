/*
 * Each start cancels earlier runs, joins those that have ended and starts a thread. The thread's
 * work gets a cancel flag and a Deliver that queues tasks to the receiver's thread. There a task
 * runs only if its generation still equals m_generation, so any later start or cancel silences
 * older runs. The shared Receiver can outlive this object, and the destructor clears its object
 * under the mutex so that later deliveries are dropped.
 */
#include "archive/backgroundruns.h"

struct BackgroundRuns::Run
{
    std::atomic_bool cancel = false;
    // Set by the thread once work returns, so a join on an ended run does not wait for the work.
    std::atomic_bool ended = false;
    std::thread thread;
};

BackgroundRuns::BackgroundRuns(QObject &receiver)
{
    m_receiver->object = &receiver;
    m_receiver->runs = this;
}

BackgroundRuns::~BackgroundRuns()
{
    {
        const std::lock_guard lock(m_receiver->mutex);
        m_receiver->object = nullptr;
    }
    cancel();
    for (const std::shared_ptr<Run> &run : m_runs) {
        // Ended runs are joined; the others are detached rather than awaited, since their work may
        // still be blocked.
        if (run->ended)
            run->thread.join();
        else
            run->thread.detach();
    }
}

void BackgroundRuns::start(Work work)
{
    cancel();
    joinEnded();
    // Comes after cancel's own increment, so this run's generation is newer than every earlier
    // one.
    const quint64 generation = ++m_generation;
    auto run = std::make_shared<Run>();
    // A queued call goes with its receiver, and this object with it: the
    // call finds this object whenever it runs.
    const Deliver deliver = [receiver = m_receiver, generation](std::function<void()> task) {
        const std::lock_guard lock(receiver->mutex);
        if (!receiver->object)
            return;
        QMetaObject::invokeMethod(
            receiver->object,
            [runs = receiver->runs, generation, task = std::move(task)] {
                // Compared on the receiver's thread, the only thread that writes m_generation.
                if (generation == runs->m_generation)
                    task();
            },
            Qt::QueuedConnection);
    };
    run->thread = std::thread([running = run, work = std::move(work), deliver] {
        work(running->cancel, deliver);
        running->ended = true;
    });
    m_runs.push_back(std::move(run));
}

void BackgroundRuns::cancel()
{
    ++m_generation;
    for (const std::shared_ptr<Run> &run : m_runs)
        run->cancel = true;
}

void BackgroundRuns::joinEnded()
{
    std::erase_if(m_runs, [](const std::shared_ptr<Run> &run) {
        if (!run->ended)
            return false;
        run->thread.join();
        return true;
    });
}
