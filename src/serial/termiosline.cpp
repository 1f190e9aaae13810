/*
 * Builds raw-line termios settings from LineParameters, and clears DTR and RTS on an open device.
 * applyLineSettings looks up the baud rate among the speed constants this system defines. It
 * rejects an unknown rate, or data bits outside 5 to 8, before it touches the settings. It then
 * clears input, output and local processing and rebuilds the control flags from the frame.
 * holdModemLinesOff uses ioctl unless a test has installed a replacement through a file-wide
 * function pointer.
 */
#include "serial/termiosline.h"

#include <array>
#include <utility>

namespace {
// Null means the system's ioctl; one setting for the whole process.
ModemLineRequest modemLineRequest = nullptr;
}

int holdModemLinesOff(int fd)
{
    // TIOCMBIC clears exactly the bits passed in, here DTR and RTS, and leaves the other modem
    // lines as they are.
    int lines = TIOCM_DTR | TIOCM_RTS;
    return modemLineRequest ? modemLineRequest(fd, TIOCMBIC, &lines) : ::ioctl(fd, TIOCMBIC, &lines);
}

void setModemLineRequestForTesting(ModemLineRequest request)
{
    modemLineRequest = request;
}

std::optional<speed_t> termiosSpeed(std::uint32_t baudRate)
{
    static constexpr std::pair<std::uint32_t, speed_t> speeds[] = {
        {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300}, {600, B600},
        {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400},
#ifdef B57600
        {57600, B57600},
#endif
#ifdef B115200
        {115200, B115200},
#endif
#ifdef B230400
        {230400, B230400},
#endif
#ifdef B460800
        {460800, B460800},
#endif
#ifdef B500000
        {500000, B500000},
#endif
#ifdef B576000
        {576000, B576000},
#endif
#ifdef B921600
        {921600, B921600},
#endif
#ifdef B1000000
        {1000000, B1000000},
#endif
#ifdef B1152000
        {1152000, B1152000},
#endif
#ifdef B1500000
        {1500000, B1500000},
#endif
#ifdef B2000000
        {2000000, B2000000},
#endif
#ifdef B2500000
        {2500000, B2500000},
#endif
#ifdef B3000000
        {3000000, B3000000},
#endif
#ifdef B3500000
        {3500000, B3500000},
#endif
#ifdef B4000000
        {4000000, B4000000},
#endif
    };
    // Linear search; an unlisted rate such as 250000 returns nothing, so applyLineSettings fails
    // and the open reports BadParameters.
    for (const auto &[rate, speed] : speeds)
        if (rate == baudRate)
            return speed;
    return std::nullopt;
}

namespace {

tcflag_t characterSize(int dataBits)
{
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    // Only 8 reaches here, because applyLineSettings has already refused anything outside 5 to 8.
    default:
        return CS8;
    }
}

// False where the system has no mark or space parity.
bool setParity(tcflag_t &control, Parity parity)
{
    switch (parity) {
    case Parity::None:
        return true;
    case Parity::Odd:
        control |= PARENB | PARODD;
        return true;
    case Parity::Even:
        control |= PARENB;
        return true;
    case Parity::Mark:
    case Parity::Space:
#ifdef CMSPAR
        // With "stick" parity, PARODD selects mark and its absence space.
        control |= PARENB | CMSPAR | (parity == Parity::Mark ? PARODD : 0);
        return true;
#else
        return false;
#endif
    }
    // Reached only for a value outside the enumerators, which fails.
    return false;
}

// Collects whichever hardware flow-control flags this system defines, so that all of them can be
// cleared; absent ones add nothing.
tcflag_t flowControlFlags()
{
    tcflag_t flags = 0;
#ifdef CRTSCTS
    flags |= CRTSCTS;
#endif
#ifdef CDTR_IFLOW
    flags |= CDTR_IFLOW;
#endif
#ifdef CDSR_OFLOW
    flags |= CDSR_OFLOW;
#endif
#ifdef CCAR_OFLOW
    flags |= CCAR_OFLOW;
#endif
    return flags;
}

} // namespace

bool applyLineSettings(termios &settings, const LineParameters &parameters)
{
    const auto speed = termiosSpeed(parameters.baudRate);
    if (!speed || parameters.dataBits < 5 || parameters.dataBits > 8)
        return false;

    // Every byte as it came: no parity test or marking, no stripping to 7
    // bits, no XON/XOFF either way, no translation of CR and LF.
    settings.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL | IXON
                                  | IXOFF | IXANY | IMAXBEL);
    settings.c_oflag &= ~tcflag_t(OPOST);
    settings.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN | NOFLSH | TOSTOP);

    tcflag_t control = settings.c_cflag;
    // Frame and flow bits left by the device's previous user are cleared first; otherwise, for
    // example, a stale PARODD would turn a request for even parity into odd.
    control &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | flowControlFlags());
#ifdef CMSPAR
    control &= ~tcflag_t(CMSPAR);
#endif
    // CREAD turns the receiver on, and CLOCAL makes the line ignore modem status such as carrier.
    control |= CREAD | CLOCAL | characterSize(parameters.dataBits);
    if (parameters.stopBits != StopBits::One)
        control |= CSTOPB;
    if (!setParity(control, parameters.parity))
        return false;
    settings.c_cflag = control;

    // With O_NONBLOCK, VMIN 1 makes an empty queue read as EAGAIN, so that a
    // read of 0 bytes can only mean a hang-up.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    // Input and output get the same speed; the call fails if the system refuses either one.
    return cfsetispeed(&settings, *speed) == 0 && cfsetospeed(&settings, *speed) == 0;
}
