// A stand-in for one start of the program, for the single-instance tests; it
// reports on stdout what it did:
//   orlo_instancecopy copy <key> <file>
//       says "ready", waits for a line on stdin (so that many copies can be
//       let go at once), then does what the program does at its start. The
//       copy that is to run says "primary" (or "primary without lock"), then
//       "received <file>" for every file handed to it, and ends when stdin
//       closes; any other copy hands <file> over and says "handed" or "lost".
//   orlo_instancecopy hold <lock file>
//       takes the lock file, says "held" and keeps it, never answering, until
//       stdin closes.
//   orlo_instancecopy listen <server name>
//       listens there in place of anything there, says "listening", reports "received <bytes>" for what
//       comes in, and ends when stdin closes.
#include "app/singleinstance.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {
void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Runs the event loop until stdin reaches its end.
int runUntilStdinCloses(QCoreApplication &application)
{
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            application.quit();
    });
    return application.exec();
}

int runCopy(QCoreApplication &application, const QString &key, const QString &file)
{
    SingleInstance instance(key);
    say("ready");
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 2;
    if (!instance.tryBecomePrimary()) {
        say(instance.sendToPrimary({ file }) ? "handed" : "lost");
        return 0;
    }
    say(instance.startedUnderLock() ? "primary" : "primary without lock");
    QObject::connect(&instance, &SingleInstance::messageReceived, &application,
        [](const QStringList &arguments) { say("received " + arguments.join(u' ').toUtf8()); });
    return runUntilStdinCloses(application);
}

int runHolder(QCoreApplication &application, const QString &path)
{
    QLockFile lock(path);
    if (!lock.tryLock(0))
        return 2;
    say("held");
    return runUntilStdinCloses(application);
}

int runListener(QCoreApplication &application, const QString &name)
{
    QLocalServer server;
    QLocalServer::removeServer(name); // planted over whatever was there
    if (!server.listen(name))
        return 2;
    QObject::connect(&server, &QLocalServer::newConnection, &application, [&server] {
        while (QLocalSocket *socket = server.nextPendingConnection())
            QObject::connect(
                socket, &QLocalSocket::readyRead, socket, [socket] { say("received " + socket->readAll().toHex()); });
    });
    say("listening");
    return runUntilStdinCloses(application);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString mode = arguments.value(1);
    if (mode == QLatin1String("copy") && arguments.size() == 4)
        return runCopy(application, arguments[2], arguments[3]);
    if (mode == QLatin1String("hold") && arguments.size() == 3)
        return runHolder(application, arguments[2]);
    if (mode == QLatin1String("listen") && arguments.size() == 3)
        return runListener(application, arguments[2]);
    std::fprintf(stderr, "usage: %s copy <key> <file> | hold <lock file> | listen <server name>\n", argv[0]);
    return 2;
}
