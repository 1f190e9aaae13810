#pragma once
// A local server only this user can reach: the single instance's channel and
// the station's pause channel both listen this way.
#include <QString>

class QLocalServer;
class QObject;

// A listening server owned by `parent`, or nullptr with the system's reason
// in `problem`. `removeStale` first removes a socket left under that name.
QLocalServer *listenPrivately(QObject *parent, const QString &name, bool removeStale, QString *problem);
