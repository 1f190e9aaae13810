#pragma once
// One copy of the program runs at a time. The first copy holds a lock file and
// listens on a local socket; a later copy finds the lock taken and the first
// copy answering, hands it its command-line arguments and ends. A lock that
// no copy answers for (left by a crashed or hung copy, or garbage) is taken
// over; where no lock can be had at all, the copy runs without one and says
// so in one line on standard error.
#include <QObject>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLockFile;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // key names the instance slot; the same user and key share one slot.
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // False when another copy runs and answers; true when this process is
    // to run: it then holds the slot, or runs without it (holdsLock()).
    bool tryBecomePrimary();
    bool holdsLock() const { return m_lock != nullptr; }
    // From a later copy: deliver the arguments to the first copy.
    bool sendToPrimary(const QStringList &arguments, int timeoutMs = 2000);

    // The default key: per user, and per settings location, so that isolated
    // environments (tests) do not see each other.
    static QString defaultKey();
    // The lock file of a slot.
    static QString lockFilePath(const QString &key);

signals:
    // The first copy received a later copy's arguments.
    void messageReceived(const QStringList &arguments);

private:
    bool otherCopyAnswers();
    bool takeOverLock(const QString &path);
    void listen();
    void readConnection();

    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
