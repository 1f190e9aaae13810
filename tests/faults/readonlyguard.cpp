/*
 * Clears every write bit first and stops there if a probe write now fails; only when the probe
 * still succeeds, as it can for root, is the immutable flag set and the probe repeated. failure()
 * stays empty when one of the two probes refuses the write. The destructor clears the immutable
 * flag only if this guard set it, then puts back the permission bits saved at construction.
 */
#include "faults/readonlyguard.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
constexpr auto WriteBits
    = QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;
}

ReadOnlyGuard::ReadOnlyGuard(const QString &path)
    : m_path(path)
    , m_permissions(QFile::permissions(path))
{
    if (!QFile::setPermissions(m_path, m_permissions & ~WriteBits)) {
        m_failure = QStringLiteral("cannot change the permissions of %1").arg(m_path);
        return;
    }
    if (refusesWrites())
        return;
    if (!setImmutable(true)) {
        m_failure = QStringLiteral("no immutable attribute here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (!refusesWrites())
        m_failure = QStringLiteral("%1 still takes writes").arg(m_path);
}

ReadOnlyGuard::~ReadOnlyGuard()
{
    if (m_immutable)
        setImmutable(false);
    QFile::setPermissions(m_path, m_permissions);
}

bool ReadOnlyGuard::refusesWrites() const
{
    const QByteArray path = QFile::encodeName(m_path);
    if (QFileInfo(m_path).isDir()) {
        // A directory takes writes if a new entry can be created in it, so the probe file is
        // created and, when that works, removed at once.
        const QByteArray probe = path + "/.orlo-write-probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return true;
        ::close(fd);
        ::unlink(probe.constData());
        return false;
    }
    const int fd = ::open(path.constData(), O_WRONLY);
    if (fd < 0)
        return true;
    ::close(fd);
    return false;
}

bool ReadOnlyGuard::setImmutable(bool on)
{
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        if (on)
            m_flags = flags;
        // Turning the flag off writes back the flags saved when it was turned on, minus the
        // immutable bit, not whatever the file holds now.
        int wanted = on ? flags | FS_IMMUTABLE_FL : m_flags & ~FS_IMMUTABLE_FL;
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &wanted) == 0;
    }
    // errno is kept across close so that the constructor's strerror reports the failing open or
    // ioctl, not close.
    const int error = errno;
    ::close(fd);
    errno = error;
    if (ok)
        m_immutable = on;
    return ok;
}
