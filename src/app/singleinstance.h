#pragma once
// One copy of the program runs at a time. A starting copy takes a short lock;
// holding it, it asks whether a copy answers on the local socket: if one does,
// it hands that copy its command-line arguments and ends; if none does, it
// listens there itself and runs. Where the lock cannot be had, the copy still
// asks, and runs without the lock if nobody answers, saying so in one line on
// standard error. The lock and the socket live in a folder of the user's own.
#include <QObject>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // key names the instance slot; the same user and key share one slot.
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // False when another copy runs and answers; true when this process is
    // to run: it then listens for later copies, having decided so under the
    // lock, or without it (startedUnderLock()).
    bool tryBecomePrimary();
    bool startedUnderLock() const { return m_startedUnderLock; }
    // From a later copy: deliver the arguments to the first copy.
    bool sendToPrimary(const QStringList &arguments, int timeoutMs = 2000);

    // The default key: per user, and per settings location, so that isolated
    // environments (tests) do not see each other.
    static QString defaultKey();
    // The lock file of a slot, and the full name of its socket; empty where
    // the user has no folder of their own for them.
    static QString lockFilePath(const QString &key);
    static QString serverName(const QString &key);

signals:
    // The first copy received a later copy's arguments.
    void messageReceived(const QStringList &arguments);

private:
    bool connectToPrimary(const QString &name);
    bool listen(const QString &name, bool removeDeadSocket, QString *problem);
    void readConnection();

    QString m_key;
    bool m_startedUnderLock = false;
    QLocalServer *m_server = nullptr;
    std::unique_ptr<QLocalSocket> m_primary; // a later copy's connection to the first
};
