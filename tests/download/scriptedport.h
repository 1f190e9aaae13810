#pragma once
// A DownloadPort that answers reads from a script, and a clock that moves
// only when the download waits: a poll or a 3 s silence costs no real time.
#include "serial/downloadport.h"
#include "download/pollwaiter.h"

#include <QByteArray>
#include <QList>
#include <functional>

class FakeClock : public PollWaiter
{
public:
    qint64 now() const { return m_now; }
    void advance(qint64 milliseconds) { m_now += milliseconds; }

    bool waitFor(qint32 milliseconds) override;
    void interrupt() override { m_interrupted = true; }

    // Every pause between polls, in order.
    QList<qint32> waits;
    // Runs before the wait with this index (0 = the first), as if the user
    // acted while the window waits.
    std::function<void(int waitIndex)> beforeWait;

private:
    qint64 m_now = 0;
    bool m_interrupted = false;
};

class ScriptedPort : public DownloadPort
{
public:
    // Without a clock every read answers at once, also when it times out.
    explicit ScriptedPort(FakeClock *clock = nullptr);

    // Answers to the coming reads, in order; once used up, reads time out.
    void answerByte(quint8 byte, qint64 afterMs = 0);
    void answerBytes(QByteArrayView bytes);
    void answerNothing();
    void answerGone();

    void setReadTimeout(qint32 milliseconds) override;
    bool writeByte(quint8 byte) override;
    ReadResult readByte(quint8 &byte) override;
    QString failureReason() const override { return QStringLiteral("ttyFAKE0: input/output error"); }

    struct TimeoutChange
    {
        qint64 at;
        qint32 milliseconds;
    };
    // Runs at the start of the read with this index (0 = the first), as if
    // the user acted while the read waits; on the reading thread.
    std::function<void(int readIndex)> duringRead;

    QList<TimeoutChange> timeouts;
    QByteArray written;
    QList<qint64> writeTimes;
    qint64 lastByteAt = -1;
    int reads = 0;

private:
    struct Answer
    {
        ReadResult result;
        quint8 byte;
        qint64 afterMs;
    };
    void elapse(qint64 milliseconds);

    FakeClock *m_clock = nullptr;
    QList<Answer> m_answers;
    qsizetype m_next = 0;
    qint32 m_timeout = 0;
};
