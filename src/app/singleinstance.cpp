#include "app/singleinstance.h"

#include "i18n/stringtable.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

namespace {
QString slotDirectory()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

QString serverName(const QString &key)
{
    return QStringLiteral("orlo-stelvo-") + key;
}

// How long a copy that holds the lock may take to answer: it listens right
// after taking the lock, so only a copy that is starting this very moment
// needs more than an instant.
constexpr int StartingCopyMs = 1000;

bool answers(const QString &name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    return socket.waitForConnected(100);
}

QString lockFailureReason(QLockFile::LockError error)
{
    switch (error) {
    case QLockFile::PermissionError:
        return QStringLiteral("permission denied");
    case QLockFile::LockFailedError:
        return QStringLiteral("held by a copy that does not answer, and cannot be removed");
    default:
        return QStringLiteral("unknown error");
    }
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
    const QString settingsFile = QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                           QStringLiteral("Orlo-Stelvo"), QStringLiteral("Orlo-Stelvo"))
                                     .fileName();
    const QByteArray seed = (qEnvironmentVariable("USER") + qEnvironmentVariable("USERNAME") + settingsFile).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex().left(16));
}

QString SingleInstance::lockFilePath(const QString &key)
{
    return slotDirectory() + QLatin1Char('/') + serverName(key) + QStringLiteral(".lock");
}

bool SingleInstance::tryBecomePrimary()
{
    const QString path = lockFilePath(m_key);
    m_lock = std::make_unique<QLockFile>(path);
    // A lock whose process is gone counts as stale at once.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen();
        return true;
    }
    // A lock proves nothing by itself (it may hold garbage, or belong to a
    // copy that hangs): another copy runs only when it answers.
    if (otherCopyAnswers())
        return false;
    if (takeOverLock(path)) {
        listen();
        return true;
    }
    // A convenience must never keep the program from starting.
    const QString reason = lockFailureReason(m_lock->error());
    std::fprintf(stderr, "%s\n",
        qPrintable(ResText(1100).arg(QDir::toNativeSeparators(path) + QStringLiteral(" (") + reason + QLatin1Char(')'))));
    m_lock.reset();
    return true;
}

bool SingleInstance::otherCopyAnswers()
{
    qint64 pid = 0;
    QString host, application;
    // Only a lock that names a live process may belong to a copy that is
    // still on its way to listening.
    const bool maybeStarting = m_lock->getLockInfo(&pid, &host, &application);
    const QDeadlineTimer deadline(maybeStarting ? StartingCopyMs : 0);
    do {
        if (answers(serverName(m_key)))
            return true;
        if (!maybeStarting)
            break;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

bool SingleInstance::takeOverLock(const QString &path)
{
    if (m_lock->tryLock(0)) // its holder has just ended
        return true;
    if (!m_lock->removeStaleLockFile())
        QFile::remove(path); // a live holder that does not answer keeps a lock on the old file
    return m_lock->tryLock(0);
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(serverName(m_key)); // a socket left by a crashed copy
    m_server->listen(serverName(m_key));
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::readConnection);
}

bool SingleInstance::sendToPrimary(const QStringList &arguments, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName(m_key));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream << arguments;
    socket.write(message);
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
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
