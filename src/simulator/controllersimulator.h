#pragma once
// A welding controller as the program sees it down the serial line: it waits
// for poll bytes (17), leaves the first polls unanswered or answers them with
// 34 ("busy"), then sends its protocol at a chosen pace and falls silent, or
// hangs up part way through. Every poll is logged with its time.
//
// run() blocks; tests call it on a thread of their own and stop it through
// the flag they pass.
#include "simulator/simulatorlink.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

struct SimulatorScript
{
    int quietPolls = 0;           // the first polls go unanswered
    int busyPolls = 0;            // the polls after those are answered with 34
    QByteArray protocol;          // sent on the poll after those
    int bytesPerSecond = 0;       // pace; 0 sends as fast as the line takes them
    qsizetype hangUpAfter = -1;   // protocol bytes sent before the line is dropped; -1 never
    bool repeat = false;          // serve the next download too, instead of falling silent
    int transfers = 0;            // with repeat: fall silent after this many protocols; 0 never
    bool echo = false;            // a loop-back plug or a miswired adapter: every byte sent comes back
};

class ControllerSimulator
{
public:
    static constexpr char PollByte = 17;
    static constexpr char BusyByte = 34;

    ControllerSimulator(SimulatorLink &link, SimulatorScript script);

    // Receives one line of text per event (polls, transfers, hang-up).
    void setLog(std::function<void(const QString &)> log) { m_log = std::move(log); }

    // Serves polls until `stop` is set, the line goes or the simulator hangs up.
    void run(const std::atomic_bool &stop);

    int pollCount() const { return m_pollCount; }
    // Transfers finished or cut short by the hang-up.
    int transferCount() const { return m_transferCount; }
    // Milliseconds from the start of run() to each poll.
    QList<qint64> pollTimes() const;
    // Milliseconds from the start of run() to the last byte of each transfer.
    QList<qint64> transferEndTimes() const;
    // Bytes from the program other than the poll byte.
    int unexpectedByteCount() const { return m_unexpectedBytes; }

private:
    enum class Outcome { GoOn, End };

    Outcome answerPoll(const std::atomic_bool &stop);
    Outcome transfer(const std::atomic_bool &stop);
    bool sendPaced(QByteArrayView bytes, const std::atomic_bool &stop);
    void notePoll(qint64 elapsed);
    void log(const QString &text) const;

    SimulatorLink &m_link;
    SimulatorScript m_script;
    std::function<void(const QString &)> m_log;
    int m_sessionPolls = 0;
    bool m_silent = false;
    std::atomic_int m_pollCount = 0;
    std::atomic_int m_transferCount = 0;
    std::atomic_int m_unexpectedBytes = 0;
    QElapsedTimer m_clock;
    mutable std::mutex m_timesMutex;
    QList<qint64> m_pollTimes;
    QList<qint64> m_transferEndTimes;
};
