#pragma once
// What each platform's port code (serialport_posix.cpp, serialport_win.cpp)
// offers the port API (serialinit.cpp), whose handles wrap it. Plain C++ with
// UTF-8 names, so that the Windows code compiles and links on its own.
#include "serial/lineparameters.h"
#include "serial/portoutcome.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class PortBackend
{
public:
    virtual ~PortBackend() = default;
    // A negative time counts as 0: the read only takes a byte already waiting.
    virtual void setReadTimeout(std::int32_t milliseconds) = 0;
    virtual bool writeByte(std::uint8_t byte) = 0;
    // Never delivers a NUL byte.
    virtual ReadResult readByte(std::uint8_t &byte) = 0;
};

struct BackendOpenFailure
{
    OpenFailure kind = OpenFailure::None;
    std::string detail; // the system's own words, UTF-8
    std::string device; // the name handed to the system
};

// The name the system knows the port by: on Unix "COM1".."COM8" stand for
// /dev/ttyS0../dev/ttyS7; on Windows "COMn" gets the device-namespace prefix.
// Any other name is used as given.
std::string systemDeviceName(const std::string &portName);

// Opens the port exclusively and configures it; nothing, with the reason in
// `failure`, when that fails. The read time-out starts at 0.
std::unique_ptr<PortBackend> openPortBackend(const std::string &portName, const LineParameters &parameters,
                                             BackendOpenFailure &failure);

// The same from a line parameter string: one that cannot be read fails with
// BadParameters before the port is touched.
std::unique_ptr<PortBackend> openPortBackend(const std::string &portName, std::string_view parameterText,
                                             BackendOpenFailure &failure);
