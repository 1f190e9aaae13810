#include "app/singleinstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>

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

bool SingleInstance::tryBecomePrimary()
{
    m_lock = std::make_unique<QLockFile>(slotDirectory() + QLatin1Char('/') + serverName(m_key) + QStringLiteral(".lock"));
    // A lock whose process is gone counts as stale at once; the time only
    // matters for a lock held by a live process, which never goes stale.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
        return false;

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(serverName(m_key)); // a socket left by a crashed copy
    m_server->listen(serverName(m_key));
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::readConnection);
    return true;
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
