#pragma once
// The terminal settings that make a POSIX serial device behave as the line
// needs: raw bytes in and out, speed and frame from the line parameters, no
// flow control of any kind, no parity test on input, modem lines ignored.
#include "serial/lineparameters.h"

#include <sys/ioctl.h>
#include <termios.h>

#include <cstdint>
#include <optional>

// The speed constant for a baud rate; nothing where the system has none.
std::optional<speed_t> termiosSpeed(std::uint32_t baudRate);

// Changes `settings` (as read from the device) to the line's; false where the
// system cannot give the frame or speed asked for. 1.5 stop bits set the
// two-stop-bit flag: a UART sends 1.5 with 5 data bits and 2 otherwise.
bool applyLineSettings(termios &settings, const LineParameters &parameters);

// The modem-control lines cleared once the port is configured.
inline constexpr int heldOffModemLines = TIOCM_DTR | TIOCM_RTS;
