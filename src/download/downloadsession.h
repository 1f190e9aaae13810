#pragma once
// One download on the wire, run on a thread of its own because every read
// blocks:
//
//   wait a random 100..149 ms -> flip the bar, send the poll byte 17, read one
//   byte (time-out: the first interval) -> nothing, 0, 34 or an echoed 17:
//   wait again
//   any other byte -> time-out 3000 ms; every byte read advances the bar and
//   goes through the LineAssembler into the working file, until a read brings
//   nothing for 3000 ms or the line fails.
//
// Cancel is accepted only while polling, and it ends polling at the pause or
// after a read that brought no start byte; once a start byte has been read,
// the transfer runs to its end, even when Cancel came during that read.
#include "base/downloadreport.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <atomic>

class DownloadPort;
class PollWaiter;
class QIODevice;

struct DownloadResult
{
    DownloadOutcome outcome = DownloadOutcome::Cancelled;
    QString failureReason; // for Broken and PortLost
    bool fileWriteFailed = false; // a line could not be written
    QByteArray lineBuffer; // what is left of the line being assembled
    qint64 bytesReceived = 0;
    qint64 lines = 0; // as the working file holds them; 0: no line came
    bool stopped = false; // abort() ended the transfer before the line fell silent
};

class DownloadObserver
{
public:
    virtual ~DownloadObserver() = default;
    // Every poll flips the bar between 0 and 1000; every byte received
    // advances it by 1 modulo 1000.
    virtual void barChanged(int value) = 0;
    virtual void receivingStarted() = 0;
    // What has arrived: after every byte, and once more when the last line
    // is written. Lines are counted as the working file will hold them.
    virtual void receivedSoFar(qint64 bytes, qint64 lines)
    {
        Q_UNUSED(bytes);
        Q_UNUSED(lines);
    }
};

inline constexpr quint8 PollByte = 17;
inline constexpr qint32 SilenceTimeout = 3000;
inline constexpr int BarMaximum = 1000;

// Int(50 × r + 100) for 0 <= r < 1: 100 to 149 ms.
qint32 pollIntervalFor(double r);
// A seed that differs from one download to the next.
quint32 clockSeed();

class DownloadSession
{
public:
    DownloadSession(
        DownloadPort &port, PollWaiter &waiter, QIODevice &workingFile, DownloadObserver &observer, quint32 seed);

    // Blocks until the transfer has ended or polling was cancelled.
    DownloadResult run();
    // Any thread. True when the cancel is accepted: still polling. It takes
    // effect unless the read under way brings the controller's start.
    bool requestCancel();
    // Any thread. Ends even a transfer, after the read under way; for a
    // window that goes away while the line still runs.
    void abort();

private:
    enum class Phase { Polling, Receiving, Cancelled };

    bool pollUntilStarted(quint8 &firstByte, DownloadResult &result);
    void receive(quint8 firstByte, DownloadResult &result);
    bool beginReceiving();
    bool leavePolling();
    qint32 drawInterval();
    void setBar(int value);

    DownloadPort &m_port;
    PollWaiter &m_waiter;
    QIODevice &m_workingFile;
    DownloadObserver &m_observer;
    QRandomGenerator m_random;
    int m_bar = 0;
    std::atomic<Phase> m_phase = Phase::Polling;
    std::atomic<bool> m_aborted = false;
};
