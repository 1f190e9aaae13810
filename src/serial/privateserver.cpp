/*
 * Creates a server owned by `parent`, limited to this user where the platform calls for it,
 * removes any stale socket if asked, and then listens. On failure the server is deleted and the
 * system's reason is handed back.
 */
#include "serial/privateserver.h"

#include "base/instanceplatform.h"

#include <QLocalServer>

QLocalServer *listenPrivately(QObject *parent, const QString &name, bool removeStale, QString *problem)
{
    auto *server = new QLocalServer(parent);
    if (InstancePlatform::restrictServerAccess())
        server->setSocketOptions(QLocalServer::UserAccessOption);
    if (removeStale)
        QLocalServer::removeServer(name);
    if (server->listen(name))
        return server;
    *problem = server->errorString();
    delete server;
    return nullptr;
}
