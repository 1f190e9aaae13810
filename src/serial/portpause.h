#pragma once
// The capture station lends its port to a download of the program, through
// a local socket of this user's own: one per settings store and port, in the
// user's private folder (base/instanceplatform.h), on which the station
// listens while it runs.
//
//   program: connect, "pause" -> station: ends polling (or lets the protocol
//   under way end), closes the port, "paused" -> program: opens the port,
//   downloads, closes it, disconnects -> station: takes the port back
//
// The pause lasts as long as the connection, so a program that ends however
// it ends gives the port back. One program at a time: a second is told "busy".
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

// The socket's full name for a port; empty where the user has no private folder.
QString portPauseServerName(const QString &port);

// The station's side.
class PortPauseServer : public QObject
{
    Q_OBJECT
public:
    explicit PortPauseServer(const QString &port, QObject *parent = nullptr);
    ~PortPauseServer() override;

    // Only one station runs per port (its spool is locked), so a socket left
    // by a killed one is removed. False, with the reason, when it cannot listen.
    bool listen(QString *problem);
    // Tells the program that asked that the port is free.
    void grant();

signals:
    void pauseRequested();
    // The program that asked has gone, whether or not the pause was granted.
    void pauseEnded();

private:
    void accept();
    void readRequest();
    void dropClient();

    QString m_name;
    QLocalServer *m_server = nullptr;
    QLocalSocket *m_client = nullptr;
    bool m_requested = false;
};

// The program's side.
class PortPauseRequest
{
public:
    explicit PortPauseRequest(const QString &port);
    ~PortPauseRequest(); // ends the pause
    PortPauseRequest(const PortPauseRequest &) = delete;
    PortPauseRequest &operator=(const PortPauseRequest &) = delete;

    // A station of this user listens for the port.
    bool stationListens();
    // Asks, and waits until the station has let go of the port (a protocol
    // under way ends first). False when it refused, went or did not answer
    // within waitMs.
    bool pause(int waitMs);

private:
    QString m_name;
    std::unique_ptr<QLocalSocket> m_socket;
};
