#pragma once
// Work on threads of its own for an object that lives on the window's
// thread: a check or a search of the archive runs there while the window
// stays responsive. Each start cancels the run before it, whose deliveries
// are then dropped, so that only the newest run is heard. A cancelled run
// still ends on its own thread and is joined later; the destructor cancels
// every run and waits for none: a run stuck in the system (a file that never
// answers) is left to end on its own, and whatever it delivers then is dropped.
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class BackgroundRuns
{
public:
    // Runs `task` on the receiver's thread, unless a later start or cancel came since.
    using Deliver = std::function<void(std::function<void()> task)>;
    using Work = std::function<void(const std::atomic_bool &cancel, const Deliver &deliver)>;

    // Deliveries run on the thread of `receiver`. Make this a member of the
    // receiver: deliveries still queued when it goes then go with it.
    explicit BackgroundRuns(QObject &receiver);
    ~BackgroundRuns();
    BackgroundRuns(const BackgroundRuns &) = delete;
    BackgroundRuns &operator=(const BackgroundRuns &) = delete;

    void start(Work work);
    void cancel();

private:
    struct Run;
    // Where deliveries go, shared with the runs, which may outlive this object.
    struct Receiver
    {
        std::mutex mutex;
        QObject *object = nullptr; // none once this object has gone
        BackgroundRuns *runs = nullptr;
    };
    void joinEnded();

    std::shared_ptr<Receiver> m_receiver = std::make_shared<Receiver>();
    std::vector<std::shared_ptr<Run>> m_runs;
    quint64 m_generation = 0; // of the run that is heard; read and written on the receiver's thread
};
