/*
 * Both sides derive the same socket name on their own from the user, the settings location and the
 * port. The station's server keeps one client at a time and answers any further one with "busy". A
 * request line of exactly "pause\n" raises pauseRequested, and a later grant answers "paused".
 * When the client goes, dropClient emits pauseEnded only if a pause had been asked for. The
 * program's side connects lazily and keeps its socket, and the pause ends when that socket
 * disconnects.
 */
#include "serial/portpause.h"

#include "base/instanceplatform.h"
#include "base/settingsstore.h"
#include "serial/privateserver.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
const QByteArray PauseLine = "pause\n";
const QByteArray PausedLine = "paused\n";
const QByteArray BusyLine = "busy\n";
constexpr int ConnectMs = 2000;

// A port named through a link (/dev/serial/by-id/...) is the device's port.
QString portKey(const QString &port)
{
#ifdef Q_OS_WIN
    // Windows COM names ignore case, so "com3" and "COM3" share one socket.
    return port.toUpper();
#else
    const QString canonical = QFileInfo(port).canonicalFilePath();
    // A port that does not exist now keeps its name as given.
    return canonical.isEmpty() ? port : canonical;
#endif
}
} // namespace

QString portPauseServerName(const QString &port)
{
    const QString folder = InstancePlatform::slotFolder(nullptr);
    if (folder.isEmpty())
        return {};
    // The newline separates the settings location from the port key, and the hash is cut to 16 hex
    // digits (64 bits) to keep the socket name short.
    const QByteArray seed = (qEnvironmentVariable("USER") + qEnvironmentVariable("USERNAME") + settingsLocation()
        + QLatin1Char('\n') + portKey(port))
                                .toUtf8();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex().left(16));
    return InstancePlatform::serverName(folder, QStringLiteral("orlo-stelvo-port-") + hash);
}

PortPauseServer::PortPauseServer(const QString &port, QObject *parent)
    : QObject(parent)
    , m_name(portPauseServerName(port))
{
}

PortPauseServer::~PortPauseServer() = default;

bool PortPauseServer::listen(QString *problem)
{
    // The name is empty when there was no private folder.
    if (m_name.isEmpty()) {
        *problem = QStringLiteral("no private folder for the socket");
        return false;
    }
    QString reason;
    m_server = listenPrivately(this, m_name, true, &reason);
    if (!m_server) {
        *problem = m_name + QStringLiteral(": ") + reason;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &PortPauseServer::accept);
    return true;
}

void PortPauseServer::grant()
{
    // Without a connected client that asked for a pause, nothing is sent.
    if (m_client && m_requested) {
        m_client->write(PausedLine);
        m_client->flush();
    }
}

void PortPauseServer::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // A further client gets "busy" and is freed once it has disconnected; the current client
        // keeps its pause.
        if (m_client) {
            socket->write(BusyLine);
            socket->disconnectFromServer();
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            continue;
        }
        m_client = socket;
        connect(socket, &QLocalSocket::readyRead, this, &PortPauseServer::readRequest);
        connect(socket, &QLocalSocket::disconnected, this, &PortPauseServer::dropClient);
        // Data, or a hang-up, may have come before the signals were connected, so both are looked
        // at once by hand.
        if (socket->bytesAvailable() > 0)
            readRequest();
        if (socket->state() != QLocalSocket::ConnectedState)
            dropClient();
    }
}

void PortPauseServer::readRequest()
{
    // One request per connection, read only once a complete line is there.
    if (!m_client || m_requested || !m_client->canReadLine())
        return;
    // Anything but exactly "pause\n" within 64 bytes closes the connection, and the disconnected
    // signal then runs dropClient.
    if (m_client->readLine(64) != PauseLine) {
        m_client->disconnectFromServer();
        return;
    }
    m_requested = true;
    emit pauseRequested();
}

void PortPauseServer::dropClient()
{
    if (!m_client)
        return;
    m_client->deleteLater();
    m_client = nullptr;
    // pauseEnded follows only a pauseRequested, so the station takes back only a port it gave up.
    if (m_requested) {
        m_requested = false;
        emit pauseEnded();
    }
}

PortPauseRequest::PortPauseRequest(const QString &port)
    : m_name(portPauseServerName(port))
{
}

PortPauseRequest::~PortPauseRequest()
{
    // The station sees this disconnect and takes its port back.
    if (m_socket)
        m_socket->disconnectFromServer();
}

bool PortPauseRequest::stationListens()
{
    if (m_socket)
        return true;
    // Only this user's socket is trusted with the question.
    if (m_name.isEmpty() || !InstancePlatform::isOwnSocket(m_name))
        return false;
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(m_name);
    // On a failed connection the socket is discarded and the next call tries again.
    if (!socket->waitForConnected(ConnectMs))
        return false;
    m_socket = std::move(socket);
    return true;
}

bool PortPauseRequest::pause(int waitMs)
{
    if (!stationListens())
        return false;
    m_socket->write(PauseLine);
    if (!m_socket->waitForBytesWritten(ConnectMs))
        return false;
    // Any other answer, such as "busy\n", and a closed connection both give false.
    const QDeadlineTimer deadline(waitMs);
    while (!m_socket->canReadLine()) {
        if (m_socket->state() != QLocalSocket::ConnectedState || deadline.hasExpired())
            return false;
        // The wait goes in slices of at most 100 ms so that the connection state is checked again:
        // a waitMs of 250 waits 100, 100 and then 50 ms.
        m_socket->waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 100)));
    }
    return m_socket->readLine(64) == PausedLine;
}
