// The port on POSIX systems, through termios. Exclusive access comes from
// TIOCEXCL (other openers get EBUSY) plus an flock() advisory lock, which
// also stops a second opener with root rights, who passes TIOCEXCL.
#include "serial/portbackend.h"
#include "serial/termiosline.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <system_error>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// A write that cannot be queued within this time fails: the line has no flow
// control, so only a device that stopped taking bytes gets here.
constexpr std::chrono::milliseconds writeWait{2000};

std::string systemWords(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

OpenFailure failureFor(int error)
{
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
    case EIO: // a serial device node without hardware behind it
        return OpenFailure::NoSuchPort;
    case EBUSY:
    case EWOULDBLOCK:
        return OpenFailure::Busy;
    case EACCES:
    case EPERM:
    case EROFS:
        return OpenFailure::PermissionDenied;
    default:
        return OpenFailure::Other;
    }
}

// Closes the descriptor unless the open went through.
class DescriptorGuard
{
public:
    explicit DescriptorGuard(int fd) : m_fd(fd) {}
    ~DescriptorGuard()
    {
        if (m_fd < 0)
            return;
        if (m_exclusive)
            ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
    }
    DescriptorGuard(const DescriptorGuard &) = delete;
    DescriptorGuard &operator=(const DescriptorGuard &) = delete;
    // Only the holder of the lock may set, and so clear, the exclusive flag.
    void markExclusive() { m_exclusive = true; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
    bool m_exclusive = false;
};

int pollMilliseconds(Clock::duration remaining)
{
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
    return int(std::clamp<decltype(ms)>(ms, 0, INT_MAX));
}

enum class Wait { Ready, HungUp, TimedOut, Failed };

// Waits until the descriptor is ready for `events` or the deadline passes.
Wait waitUntil(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto remaining = deadline - Clock::now();
        if (remaining <= Clock::duration::zero())
            return Wait::TimedOut;
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, pollMilliseconds(remaining));
        if (ready < 0 && errno != EINTR)
            return Wait::Failed;
        if (ready <= 0)
            continue;
        if (entry.revents & POLLNVAL)
            return Wait::Failed;
        // Data may still wait behind a hang-up; the next read tells.
        return (entry.revents & (POLLHUP | POLLERR)) ? Wait::HungUp : Wait::Ready;
    }
}

class PosixSerialPort final : public PortBackend
{
public:
    explicit PosixSerialPort(int fd) : m_fd(fd) {}
    ~PosixSerialPort() override
    {
        // The exclusive flag stays with the device, not the descriptor.
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
    }
    PosixSerialPort(const PosixSerialPort &) = delete;
    PosixSerialPort &operator=(const PosixSerialPort &) = delete;

    void setReadTimeout(std::int32_t milliseconds) override
    {
        m_timeout = std::chrono::milliseconds(std::max<std::int32_t>(milliseconds, 0));
    }

    bool writeByte(std::uint8_t byte) override
    {
        const auto deadline = Clock::now() + writeWait;
        while (!m_gone) {
            const ssize_t written = ::write(m_fd, &byte, 1);
            if (written == 1)
                return true;
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                const Wait wait = waitUntil(m_fd, POLLOUT, deadline);
                if (wait == Wait::TimedOut)
                    return false;
                if (wait == Wait::Ready)
                    continue;
            }
            m_gone = true;
        }
        return false;
    }

    ReadResult readByte(std::uint8_t &byte) override
    {
        if (m_gone)
            return ReadResult::DeviceGone;
        const auto deadline = Clock::now() + m_timeout;
        bool hungUp = false;
        long nulsAfterDeadline = -1; // bytes that may still be examined once the deadline has passed
        for (;;) {
            std::uint8_t received = 0;
            const ssize_t count = ::read(m_fd, &received, 1);
            if (count == 1 && received != 0) {
                byte = received;
                return ReadResult::Byte;
            }
            if (count == 1) {
                // A dropped NUL keeps the deadline, so a stream of NULs cannot
                // hold the read; what was already waiting is still looked at.
                if (Clock::now() >= deadline) {
                    if (nulsAfterDeadline < 0)
                        nulsAfterDeadline = waitingBytes();
                    if (nulsAfterDeadline-- <= 0)
                        return ReadResult::TimedOut;
                }
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !hungUp) {
                switch (waitUntil(m_fd, POLLIN, deadline)) {
                case Wait::Ready:
                    continue;
                case Wait::HungUp:
                    hungUp = true;
                    continue;
                case Wait::TimedOut:
                    return ReadResult::TimedOut;
                case Wait::Failed:
                    break;
                }
            }
            // 0 bytes (a hung-up terminal), EIO (the other side or the
            // adapter went away) or any other failure: the device is gone.
            m_gone = true;
            return ReadResult::DeviceGone;
        }
    }

private:
    long waitingBytes() const
    {
        int waiting = 0;
        return ::ioctl(m_fd, FIONREAD, &waiting) == 0 ? waiting : 0;
    }

    int m_fd = -1;
    std::chrono::milliseconds m_timeout{0};
    bool m_gone = false;
};

std::unique_ptr<PortBackend> fail(BackendOpenFailure &failure, OpenFailure kind, int error)
{
    failure.kind = kind;
    failure.detail = systemWords(error);
    return nullptr;
}

} // namespace

std::string systemDeviceName(const std::string &portName)
{
    if (portName.size() == 4 && portName[3] >= '1' && portName[3] <= '8') {
        std::string prefix = portName.substr(0, 3);
        for (char &c : prefix)
            c = char(c & ~0x20);
        if (prefix == "COM")
            return "/dev/ttyS" + std::string(1, char(portName[3] - 1));
    }
    return portName;
}

std::unique_ptr<PortBackend> openPortBackend(const std::string &portName, const LineParameters &parameters,
                                             BackendOpenFailure &failure)
{
    failure = {};
    failure.device = systemDeviceName(portName);
    if (failure.device.empty())
        return fail(failure, OpenFailure::NoSuchPort, ENOENT);

    const int fd = ::open(failure.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(failure, failureFor(errno), errno);
    DescriptorGuard guard(fd);

    // The lock first: a second opener that fails here must leave the first
    // one's exclusive flag alone.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(failure, failureFor(errno), errno);
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return fail(failure, OpenFailure::Other, errno);
    if (::ioctl(fd, TIOCEXCL) != 0)
        return fail(failure, OpenFailure::Other, errno);
    guard.markExclusive();
    if (!applyLineSettings(settings, parameters))
        return fail(failure, OpenFailure::BadParameters, EINVAL);
    if (::tcsetattr(fd, TCSANOW, &settings) != 0)
        return fail(failure, errno == EINVAL ? OpenFailure::BadParameters : OpenFailure::Other, errno);

    // Pseudo-terminals have no modem lines and refuse the request.
    if (holdModemLinesOff(fd) != 0 && errno != ENOTTY && errno != EINVAL)
        return fail(failure, OpenFailure::Other, errno);

    // POSIX has no call to size the queues: the terminal layer keeps its own.
    // Whatever arrived before the line was configured is not the peer's answer.
    ::tcflush(fd, TCIOFLUSH);
    return std::make_unique<PosixSerialPort>(guard.release());
}
