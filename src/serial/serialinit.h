#pragma once
// The serial port link: open and configure a port from a line parameter
// string, time its one-byte reads, move single bytes, close it.
//
// The line after OpenComPort: exclusive access; speed, parity, data and stop
// bits from the parameter string; DTR and RTS held off; no flow control of any
// kind; received bytes never tested for parity; NUL bytes discarded before a
// read sees them; both queues purged once configured.
//
// A handle is used by one thread at a time, which need not be the thread that
// opened it (the download reads on a worker thread).
#include "app/appstate.h"

#include <QString>

enum class OpenFailure {
    None,
    NoSuchPort,       // the device does not exist
    Busy,             // another program holds the port
    PermissionDenied, // the user may not use the device (Linux: group "dialout")
    BadParameters,    // the line parameter string cannot be read
    Other,
};

struct OpenError
{
    OpenFailure kind = OpenFailure::None;
    QString detail; // the system's own words, for the message box
};

// The handle of the open port, or InvalidPortHandle with the reason in *error.
SerialHandle OpenComPort(const QString &portName, const QString &parameters, OpenError *error = nullptr);
// Later reads wait at most this long for a byte; a byte already waiting
// returns at once, one that arrives within the time returns when it arrives.
void SetComReadTimeout(SerialHandle handle, qint32 milliseconds);
void CloseComPort(SerialHandle handle);

bool WriteComByte(SerialHandle handle, quint8 byte);

enum class ReadResult {
    Byte,       // one byte was read
    TimedOut,   // nothing arrived within the read time-out
    DeviceGone, // the device hung up or failed (an unplugged adapter)
};
ReadResult ReadComByte(SerialHandle handle, quint8 &byte);
