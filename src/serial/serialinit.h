#pragma once
// The serial port link: open and configure a port from a line parameter
// string, time its one-byte reads, move single bytes, close it.
//
// The line after OpenComPort: exclusive access; speed, parity, data and stop
// bits from the parameter string; DTR and RTS held off; no flow control of any
// kind; received bytes never tested for parity; NUL bytes discarded before a
// read sees them; both queues purged once configured.
//
// A handle is the open port itself (a DownloadPort), so a read goes straight
// to the port; it is valid from OpenComPort to CloseComPort and used by one
// thread at a time, which need not be the thread that opened it (the
// download reads on a worker thread). Every call takes InvalidPortHandle.
//
// Port names: on Unix "COM1".."COM8" stand for /dev/ttyS0../dev/ttyS7 and a
// device path (/dev/ttyUSB0, /dev/pts/3) is used as given; on Windows the
// name is the system's ("COM1", "COM12").
#include "base/appstate.h"
#include "serial/downloadport.h"
#include "serial/portoutcome.h"

#include <QString>

struct OpenError
{
    OpenFailure kind = OpenFailure::None;
    // The system's own words; for BadParameters the parameter string as given.
    QString detail;
    // The device the name stands for, as handed to the system ("/dev/ttyS0").
    QString device;
};

// The handle of the open port, or InvalidPortHandle with the reason in *error.
// The port names itself in messages by portName, with the system's device
// name after it where that differs: "COM1 (/dev/ttyS0)".
// A parameter string that cannot be read fails with BadParameters before the
// port is touched.
SerialHandle OpenComPort(const QString &portName, const QString &parameters, OpenError *error = nullptr);
// Later reads wait at most this long for a byte; a byte already waiting
// returns at once, one that arrives within the time returns when it arrives.
// Until it is called the time-out is 0: a read only takes a byte already waiting.
void SetComReadTimeout(SerialHandle handle, qint32 milliseconds);
// Closes the port and ends the handle.
void CloseComPort(SerialHandle handle);

// False when the byte could not be queued (the device is gone or stalled).
bool WriteComByte(SerialHandle handle, quint8 byte);

// DeviceGone as well for InvalidPortHandle.
ReadResult ReadComByte(SerialHandle handle, quint8 &byte);
