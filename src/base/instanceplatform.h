#pragma once
// What the single-instance slot and the capture station's pause channel need
// from the operating system, kept in one place: a folder that only this user
// can write to, a lock that the system lets go of when its process ends, and
// whether a socket found in that folder is this user's.
#include <QString>

namespace InstancePlatform {
// The folder that holds the lock and the socket: the user's runtime folder,
// else a folder of the user's own (mode 0700) made for the purpose. Empty, with
// *problem saying why, when neither can be had.
QString slotFolder(QString *problem);
// The name a QLocalServer listens under: a full path in the folder on Unix, a
// pipe name on Windows.
QString serverName(const QString &folder, const QString &baseName);
// A socket found under a server name may be trusted with a file to open: it is
// a socket, and it belongs to this user. On Windows the pipe's access rights do
// this job.
bool isOwnSocket(const QString &serverName);
// Whether the server's own access rights are needed: on Unix the folder keeps
// others out, and the server must bind the name itself so that binding stays
// exclusive (with access options Qt renames a socket over the name).
bool restrictServerAccess();
} // namespace InstancePlatform

// An exclusive advisory lock on a file that is created when missing and never
// removed (flock on Unix, LockFileEx on Windows). The system drops the lock
// when the process ends however it ends, so what the file holds, and whether a
// killed process left it behind, never matters.
class InstanceLock
{
public:
    enum class State { Taken, Busy, Unusable };

    explicit InstanceLock(const QString &path);
    ~InstanceLock(); // lets go of the lock
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Tries until the lock is taken, the file turns out unusable, or waitMs
    // have passed with the lock held by another process.
    State take(int waitMs);
    // Why the lock could not be taken, in the system's words.
    QString problem() const { return m_problem; }

private:
    bool open();
    State tryLock();

    QString m_path;
    QString m_problem;
    qintptr m_handle = -1;
};
