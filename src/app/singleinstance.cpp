#include "app/singleinstance.h"

#include "base/instanceplatform.h"
#include "base/settingsstore.h"
#include "i18n/stringtable.h"
#include "serial/privateserver.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <cstdio>

// Why no interleaving of simultaneous starts leaves two copies running:
// - The lock is a system lock on a file that is never removed. The system
//   drops it when its holder ends, however it ends; what the file holds, or
//   whether a killed copy left it, plays no part, and no copy ever removes a
//   lock that another copy has just taken.
// - A copy decides while it holds the lock, and a copy that is to run listens
//   before it lets go of it. Each holder of the lock therefore finds the
//   socket as the one before left it: the first finds nobody answering and
//   listens, every later one finds it answering and hands over.
// - A socket that does not answer was left by a copy that was killed; the
//   holder of the lock removes it before it listens. Without the lock a dead
//   socket is removed only where nobody can have the lock at all.
// The lock is held for a few system calls; a copy that cannot have it within
// LockWaitMs waits no longer for a holder that hangs, asks once more whether a
// copy answers, and else runs without the lock.
namespace {
constexpr int LockWaitMs = 2000;
// A copy that listens accepts at once; longer only while its queue is full.
constexpr int ConnectMs = 500;

QString baseName(const QString &key)
{
    return QStringLiteral("orlo-stelvo-") + key;
}

QString lockFilePathIn(const QString &folder, const QString &key)
{
    return folder + QLatin1Char('/') + baseName(key) + QStringLiteral(".lock");
}

// what: the file or folder that cannot be used, and why.
void sayRunningWithoutLock(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(ResText(1100).arg(what)));
}

QString because(const QString &path, const QString &reason)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(" (") + reason + QLatin1Char(')');
}
} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , m_key(key)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultKey()
{
    const QByteArray seed
        = (qEnvironmentVariable("USER") + qEnvironmentVariable("USERNAME") + settingsLocation()).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex().left(16));
}

QString SingleInstance::lockFilePath(const QString &key)
{
    const QString folder = InstancePlatform::slotFolder(nullptr);
    return folder.isEmpty() ? QString() : lockFilePathIn(folder, key);
}

QString SingleInstance::serverName(const QString &key)
{
    const QString folder = InstancePlatform::slotFolder(nullptr);
    return folder.isEmpty() ? QString() : InstancePlatform::serverName(folder, baseName(key));
}

bool SingleInstance::tryBecomePrimary()
{
    QString problem;
    const QString folder = InstancePlatform::slotFolder(&problem);
    if (folder.isEmpty()) {
        // A convenience must never keep the program from starting.
        sayRunningWithoutLock(problem);
        return true;
    }
    const QString lockPath = lockFilePathIn(folder, m_key);
    const QString name = InstancePlatform::serverName(folder, baseName(m_key));
    InstanceLock lock(lockPath);
    const InstanceLock::State state = lock.take(LockWaitMs);
    if (connectToPrimary(name))
        return false;
    if (listen(name, state != InstanceLock::State::Busy, &problem)) {
        m_startedUnderLock = state == InstanceLock::State::Taken;
        if (m_startedUnderLock)
            return true;
        problem = because(lockPath, lock.problem());
    } else if (connectToPrimary(name)) { // a copy without the lock came first
        return false;
    } else if (state != InstanceLock::State::Taken) {
        problem = because(lockPath, lock.problem());
    }
    sayRunningWithoutLock(problem);
    return true;
}

bool SingleInstance::connectToPrimary(const QString &name)
{
    // Only this user's socket gets a file to open.
    if (!InstancePlatform::isOwnSocket(name))
        return false;
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(name);
    if (!socket->waitForConnected(ConnectMs))
        return false;
    m_primary = std::move(socket);
    return true;
}

bool SingleInstance::listen(const QString &name, bool removeDeadSocket, QString *problem)
{
    QString reason;
    m_server = listenPrivately(this, name, removeDeadSocket, &reason);
    if (!m_server) {
        *problem = because(name, reason);
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::readConnection);
    return true;
}

bool SingleInstance::sendToPrimary(const QStringList &arguments, int timeoutMs)
{
    if (!m_primary && !connectToPrimary(serverName(m_key)))
        return false;
    const std::unique_ptr<QLocalSocket> socket = std::move(m_primary);
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream << arguments;
    socket->write(message);
    const bool written = socket->waitForBytesWritten(timeoutMs);
    socket->disconnectFromServer();
    return written;
}

void SingleInstance::readConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        auto finish = [this, socket, buffer] {
            buffer->append(socket->readAll());
            socket->deleteLater();
            QStringList arguments;
            QDataStream stream(*buffer);
            stream >> arguments;
            if (stream.status() == QDataStream::Ok)
                emit messageReceived(arguments);
        };
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] { buffer->append(socket->readAll()); });
        if (socket->state() == QLocalSocket::ConnectedState)
            connect(socket, &QLocalSocket::disconnected, this, finish);
        else
            finish();
    }
}
