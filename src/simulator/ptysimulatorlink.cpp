#include "simulator/ptysimulatorlink.h"

#include "simulator/pseudoterminal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {
// A program that stops reading for this long has stopped for good.
constexpr int sendStallMilliseconds = 10000;
constexpr int drainMilliseconds = 2000;
} // namespace

SimulatorLink::Receive PtySimulatorLink::receive(QByteArray &bytes, int milliseconds)
{
    const int fd = m_terminal.masterFd();
    if (fd < 0)
        return Receive::Gone;
    pollfd entry{fd, POLLIN, 0};
    const int ready = ::poll(&entry, 1, milliseconds);
    if (ready < 0)
        return errno == EINTR ? Receive::Nothing : Receive::Gone;
    if (ready == 0)
        return Receive::Nothing;
    char buffer[256];
    const ssize_t count = (entry.revents & POLLIN) ? ::read(fd, buffer, sizeof buffer) : -1;
    if (count > 0) {
        bytes = QByteArray(buffer, count);
        return Receive::Bytes;
    }
    // No slave end open (a hang-up on the master side): wait out the time
    // rather than spin, the program may open the port again.
    ::poll(nullptr, 0, milliseconds);
    return Receive::Nothing;
}

bool PtySimulatorLink::send(QByteArrayView bytes)
{
    const int fd = m_terminal.masterFd();
    while (fd >= 0 && !bytes.isEmpty()) {
        pollfd entry{fd, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, sendStallMilliseconds);
        if (ready == 0)
            return false;
        if (ready < 0 && errno == EINTR)
            continue;
        const ssize_t written = ready < 0 ? -1 : ::write(fd, bytes.data(), size_t(bytes.size()));
        if (written < 0 && errno != EINTR && errno != EAGAIN)
            return false;
        if (written > 0)
            bytes = bytes.sliced(written);
    }
    return fd >= 0;
}

void PtySimulatorLink::hangUp()
{
    // On a cable the bytes already sent reach the program before the line
    // drops; a pty would discard those still queued, so let them be read.
    // The pty hands written bytes on a moment later, hence the first pause.
    ::poll(nullptr, 0, 50);
    for (int waited = 0; waited < drainMilliseconds && m_terminal.unreadBytes() > 0; waited += 10)
        ::poll(nullptr, 0, 10);
    m_terminal.closeMaster();
}
