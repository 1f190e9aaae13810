/*
 * Builds the pseudo-terminal pair step by step and stops at the first call that fails, recording
 * that step's name with the errno text. On failure both descriptors are closed and the slave path
 * is cleared, so isOpen reports false. The slave is set raw, so bytes pass without echo or line
 * editing.
 */
#include "simulator/pseudoterminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

PseudoTerminal::PseudoTerminal()
{
    if (!open())
        fail();
}

bool PseudoTerminal::open()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        return failedAt("posix_openpt");
    if (::grantpt(m_master) != 0)
        return failedAt("grantpt");
    if (::unlockpt(m_master) != 0)
        return failedAt("unlockpt");
    // ptsname_r fails rather than truncating a path longer than this buffer.
    char path[128] = {};
    if (::ptsname_r(m_master, path, sizeof path) != 0)
        return failedAt("ptsname");
    m_slavePath = QString::fromLocal8Bit(path);
    m_slave = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0)
        return failedAt("open");
    termios settings{};
    if (::tcgetattr(m_slave, &settings) != 0)
        return failedAt("tcgetattr");
    ::cfmakeraw(&settings);
    if (::tcsetattr(m_slave, TCSANOW, &settings) != 0)
        return failedAt("tcsetattr");
    return true;
}

PseudoTerminal::~PseudoTerminal()
{
    closeMaster();
}

int PseudoTerminal::unreadBytes() const
{
    int waiting = 0;
    // Reports 0 both when the slave is closed and when FIONREAD fails, the same as for an empty
    // queue.
    return m_slave >= 0 && ::ioctl(m_slave, FIONREAD, &waiting) == 0 ? waiting : 0;
}

void PseudoTerminal::closeMaster()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = m_master = -1;
}

bool PseudoTerminal::failedAt(const char *step)
{
    m_error = QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

void PseudoTerminal::fail()
{
    closeMaster();
    m_slavePath.clear();
}
