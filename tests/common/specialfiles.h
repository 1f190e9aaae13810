#pragma once
// Files that are not regular files, made in a test's own directory: a
// character device node (root only) and a FIFO with a reader on its far end.
#include <QByteArray>
#include <QString>

#ifdef Q_OS_WIN
// Windows has neither device nodes in folders nor FIFOs: the tests that need
// one skip when these say none could be made.
#include <sys/stat.h>

inline QString makeNullDeviceNode(const QString &) { return {}; }
inline bool makeFifo(const QString &) { return false; }
inline int fileTypeOf(const QString &) { return 0; }
class FifoWatchdog
{
public:
    explicit FifoWatchdog(const QString &, int = 30) { }
    bool fired() const { return false; }
};
class FifoReader
{
public:
    explicit FifoReader(const QString &) { }
    QByteArray received() { return {}; }
};
#define ORLO_SKIP_WITHOUT_FIFOS() QSKIP("Windows has no FIFOs")
#else
#define ORLO_SKIP_WITHOUT_FIFOS() \
    do {                           \
    } while (false)

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

// A node for the null device under another name, so that the real /dev/null
// is never at stake; empty when this process may not make one.
inline QString makeNullDeviceNode(const QString &path)
{
    return ::mknod(path.toLocal8Bit().constData(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? path : QString();
}

inline bool makeFifo(const QString &path)
{
    return ::mkfifo(path.toLocal8Bit().constData(), 0600) == 0;
}

// What kind of file `path` names, without following a symbolic link.
inline mode_t fileTypeOf(const QString &path)
{
    struct stat status
    {
    };
    return ::lstat(path.toLocal8Bit().constData(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}

// Gives whatever waits to read a FIFO its end once `seconds` have passed, so
// that a test of code that must never wait on one fails instead of hanging.
class FifoWatchdog
{
public:
    explicit FifoWatchdog(const QString &path, int seconds = 30)
        : m_path(path.toLocal8Bit())
    {
        m_thread = std::thread([this, seconds] {
            if (m_stop.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready)
                return;
            while (m_stop.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
                const int writer = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0) {
                    m_fired = true;
                    ::close(writer);
                }
            }
        });
    }
    ~FifoWatchdog()
    {
        m_stopNow.set_value();
        m_thread.join();
    }
    FifoWatchdog(const FifoWatchdog &) = delete;
    FifoWatchdog &operator=(const FifoWatchdog &) = delete;

    // Whether a reader was found waiting and let go.
    bool fired() const { return m_fired; }

private:
    QByteArray m_path;
    std::promise<void> m_stopNow;
    std::shared_future<void> m_stop = m_stopNow.get_future().share();
    std::atomic_bool m_fired = false;
    std::thread m_thread;
};

// Reads a FIFO to its end, as a program on the far end of a pipe would. It
// is a reader from the moment it is made, so a writer that must not wait for
// one (the program's Save) finds it at once; it reads on a thread of its own
// until the last writer has closed.
class FifoReader
{
public:
    explicit FifoReader(const QString &path)
        : m_fifo(::open(path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        if (::pipe2(m_stop, O_CLOEXEC) != 0)
            m_stop[0] = m_stop[1] = -1;
        if (m_fifo >= 0 && m_stop[0] >= 0)
            m_thread = std::thread([this] { readToTheEnd(); });
    }
    ~FifoReader()
    {
        if (m_stop[1] >= 0)
            (void)!::write(m_stop[1], "x", 1);
        if (m_thread.joinable())
            m_thread.join();
        for (int descriptor : { m_fifo, m_stop[0], m_stop[1] }) {
            if (descriptor >= 0)
                ::close(descriptor);
        }
    }
    FifoReader(const FifoReader &) = delete;
    FifoReader &operator=(const FifoReader &) = delete;

    // Everything read, once the writer has closed; "<no end>" when it never did.
    QByteArray received()
    {
        if (m_ended.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            return QByteArrayLiteral("<no end>");
        return m_bytes;
    }

private:
    void readToTheEnd()
    {
        pollfd watched[2] = { { m_fifo, POLLIN, 0 }, { m_stop[0], POLLIN, 0 } };
        for (;;) {
            // POLLHUP comes only after a writer has been there and gone.
            if (::poll(watched, 2, -1) < 0 && errno != EINTR)
                return;
            if (watched[1].revents != 0)
                return;
            if (watched[0].revents == 0)
                continue;
            char block[65536];
            const ssize_t got = ::read(m_fifo, block, sizeof block);
            if (got > 0) {
                m_bytes.append(block, got);
            } else if (got == 0) {
                m_endedNow.set_value();
                return;
            } else if (errno != EAGAIN && errno != EINTR) {
                return;
            }
        }
    }

    int m_fifo = -1;
    int m_stop[2] = { -1, -1 };
    QByteArray m_bytes;
    std::promise<void> m_endedNow;
    std::future<void> m_ended = m_endedNow.get_future();
    std::thread m_thread;
};
#endif
