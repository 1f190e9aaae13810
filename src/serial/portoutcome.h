#pragma once
// Outcomes of opening a port and of a one-byte read. Plain C++, shared by the
// port API and every platform's port code.

enum class OpenFailure {
    None,
    NoSuchPort,       // the device does not exist
    Busy,             // another program holds the port
    PermissionDenied, // the user may not use the device (Linux: group "dialout")
    BadParameters,    // the line parameter string cannot be read, or the device refuses it
    Other,
};

enum class ReadResult {
    Byte,       // one byte was read
    TimedOut,   // nothing arrived within the read time-out
    DeviceGone, // the device hung up or failed (an unplugged adapter)
};
