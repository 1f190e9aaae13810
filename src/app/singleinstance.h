#pragma once
// One copy of the program runs at a time. The first copy holds a lock file and
// listens on a local socket; a later copy finds the lock taken, hands its
// command-line arguments to the first copy and ends. A lock left by a copy that
// crashed is recognised as stale (its process is gone) and taken over.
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

    // True when this process is the first copy and now holds the slot.
    bool tryBecomePrimary();
    // From a later copy: deliver the arguments to the first copy.
    bool sendToPrimary(const QStringList &arguments, int timeoutMs = 2000);

    // The default key: per user, and per settings location, so that isolated
    // environments (tests) do not see each other.
    static QString defaultKey();

signals:
    // The first copy received a later copy's arguments.
    void messageReceived(const QStringList &arguments);

private:
    void readConnection();

    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
