/*
 * Provides the system parts of the single-instance slot: a private folder, a server name in it, an
 * ownership check on a found socket, and a file lock the system drops with the process.
 * InstanceLock::take() opens the file once, then polls tryLock() until the lock is taken, the file
 * proves unusable, or the deadline passes.
 */
#include "base/instanceplatform.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>

#include <sddl.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Pause between lock attempts in take(); a 100 ms wait allows at most about 20 tries.
constexpr int RetryMs = 5;
} // namespace

#ifdef Q_OS_WIN

QString InstancePlatform::slotFolder(QString *problem)
{
    // The temporary folder is per user on Windows.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() && problem)
        *problem = QStringLiteral("no temporary folder");
    return folder;
}

namespace {
// "S-1-5-21-...": the user's security identifier, the same in every session.
QString currentUserSid()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    QString sid;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(int(size), Qt::Uninitialized);
    wchar_t *text = nullptr;
    if (size != 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)
        && ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &text)) {
        sid = QString::fromWCharArray(text);
        ::LocalFree(text);
    }
    ::CloseHandle(token);
    return sid;
}
} // namespace

QString InstancePlatform::serverName(const QString &, const QString &baseName)
{
    // Pipe names are global: the user's SID keeps another user's copy (or a
    // pipe another user made first under the bare name) apart from ours.
    return baseName + QLatin1Char('-') + currentUserSid();
}

bool InstancePlatform::isOwnSocket(const QString &)
{
    return true;
}

bool InstancePlatform::restrictServerAccess()
{
    return true;
}

InstanceLock::~InstanceLock()
{
    if (m_handle != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

bool InstanceLock::open()
{
    // OPEN_ALWAYS creates the file when missing; full sharing lets every process open it, so the
    // lock, not the open, decides who holds the slot.
    const HANDLE handle = ::CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(m_path).utf16()),
        GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        m_problem = qt_error_string(int(::GetLastError()));
        return false;
    }
    m_handle = reinterpret_cast<qintptr>(handle);
    return true;
}

InstanceLock::State InstanceLock::tryLock()
{
    // Locks one byte at offset zero; every process locks that same byte, so one holds it at a
    // time.
    OVERLAPPED start {};
    if (::LockFileEx(
            reinterpret_cast<HANDLE>(m_handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start))
        return State::Taken;
    const DWORD error = ::GetLastError();
    // ERROR_IO_PENDING counts as busy like a lock violation; any other error makes the file
    // unusable.
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
        return State::Busy;
    m_problem = qt_error_string(int(error));
    return State::Unusable;
}

#else

namespace {
// A folder that only this user can reach; else why not, in *problem.
bool isPrivateFolder(const QString &path, QString *problem)
{
    struct stat status = {};
    QString why;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        why = qt_error_string(errno);
    else if (!S_ISDIR(status.st_mode))
        why = QStringLiteral("not a folder");
    else if (status.st_uid != ::geteuid())
        why = QStringLiteral("belongs to another user");
    else if ((status.st_mode & 077) != 0)
        why = QStringLiteral("open to other users");
    if (!why.isEmpty() && problem)
        *problem = QDir::toNativeSeparators(path) + QStringLiteral(" (") + why + QLatin1Char(')');
    return why.isEmpty();
}

// Where the system gives no runtime folder: one in the temporary folder,
// made by this user with no access for anybody else. One found there is used
// only when it is this user's own, is no link, and is closed to others.
QString ownFolder(QString *problem)
{
    // The uid in the name, e.g. /tmp/orlo-stelvo-1000, keeps users apart in a shared temporary
    // folder.
    const QString folder = QDir::tempPath() + QStringLiteral("/orlo-stelvo-") + QString::number(::geteuid());
    const QByteArray encoded = QFile::encodeName(folder);
    // EEXIST is accepted: a folder already there is checked below like a new one.
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) {
        *problem = QDir::toNativeSeparators(folder) + QStringLiteral(" (") + qt_error_string(errno) + QLatin1Char(')');
        return {};
    }
    struct stat status = {};
    // lstat does not follow links, so a link planted under the name is refused before
    // isPrivateFolder, whose stat follows links, checks owner and mode.
    if (::lstat(encoded.constData(), &status) != 0 || S_ISLNK(status.st_mode)) {
        *problem = QDir::toNativeSeparators(folder) + QStringLiteral(" (not a folder)");
        return {};
    }
    return isPrivateFolder(folder, problem) ? folder : QString();
}
} // namespace

QString InstancePlatform::slotFolder(QString *problem)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset, relative or non-private XDG_RUNTIME_DIR falls through silently; only the own
    // folder's failure reports a problem.
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime, nullptr))
        return runtime;
    QString ignored;
    // ownFolder writes *problem without checking for null, so a null problem is redirected to a
    // throwaway string.
    return ownFolder(problem ? problem : &ignored);
}

QString InstancePlatform::serverName(const QString &folder, const QString &baseName)
{
    return folder + QLatin1Char('/') + baseName;
}

bool InstancePlatform::isOwnSocket(const QString &serverName)
{
    struct stat status = {};
    // lstat keeps a link named like the socket from passing as the socket it points to.
    return ::lstat(QFile::encodeName(serverName).constData(), &status) == 0 && S_ISSOCK(status.st_mode)
        && status.st_uid == ::geteuid();
}

bool InstancePlatform::restrictServerAccess()
{
    return false;
}

InstanceLock::~InstanceLock()
{
    if (m_handle != -1)
        ::close(int(m_handle)); // drops the lock
}

bool InstanceLock::open()
{
    // O_NOFOLLOW refuses a link at the lock path and O_CLOEXEC keeps child processes from
    // inheriting the descriptor and its lock; 0600 applies only on creation.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_problem = qt_error_string(errno);
        return false;
    }
    m_handle = fd;
    return true;
}

InstanceLock::State InstanceLock::tryLock()
{
    if (::flock(int(m_handle), LOCK_EX | LOCK_NB) == 0)
        return State::Taken;
    if (errno == EWOULDBLOCK || errno == EINTR)
        return State::Busy;
    m_problem = qt_error_string(errno);
    return State::Unusable;
}

#endif

InstanceLock::InstanceLock(const QString &path)
    : m_path(path)
{
}

InstanceLock::State InstanceLock::take(int waitMs)
{
    if (!open())
        return State::Unusable;
    // The deadline starts once the file is open; waitMs 0 gives exactly one try.
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        const State state = tryLock();
        if (state != State::Busy)
            return state;
        if (deadline.hasExpired()) {
            m_problem = QStringLiteral("held by another process");
            return State::Busy;
        }
        QThread::msleep(RetryMs);
    }
}
