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

// Clears DTR and RTS of an open device once it is configured: 0, or -1 with
// errno set, as ioctl reports it.
int holdModemLinesOff(int fd);

// Tests see the request in place of the device: the same arguments and
// result as ioctl. Null gives the system's ioctl back.
using ModemLineRequest = int (*)(int fd, unsigned long request, int *lines);
void setModemLineRequestForTesting(ModemLineRequest request);
