// The port on Windows, through the Win32 communications calls. Plain C++ on
// the Windows headers only, so that it can be compiled away from Windows.
#include "serial/serialport_win.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <chrono>

namespace {

// Queue sizes in bytes, suggested to the driver for both directions by SetupComm.
constexpr DWORD queueSize = 32768;

std::wstring widened(const std::string &utf8)
{
    if (utf8.empty())
        return {};
    // The first call measures the UTF-16 length and the second fills the string; a failed measure
    // gives length 0 and an empty result, which openPortBackend reports as NoSuchPort.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
    return wide;
}

std::string narrowed(const std::wstring &wide)
{
    if (wide.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string systemWords(DWORD error)
{
    wchar_t *buffer = nullptr;
    // ALLOCATE_BUFFER has the system allocate the text, which LocalFree releases; a failed lookup
    // leaves buffer null and length 0, so the result is empty.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring words(buffer ? buffer : L"", length);
    LocalFree(buffer);
    // System messages end in a line break; trailing CR, LF and spaces are cut so the text fits
    // inside a sentence.
    while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' || words.back() == L' '))
        words.pop_back();
    return narrowed(words);
}

OpenFailure failureFor(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DEV_NOT_EXIST:
        return OpenFailure::NoSuchPort;
    // Windows answers "access denied" for a port that another program holds.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
        return OpenFailure::Busy;
    default:
        return OpenFailure::Other;
    }
}

// Any value outside the four listed schemes, None included, gets NOPARITY.
BYTE parityScheme(Parity parity)
{
    switch (parity) {
    case Parity::Odd:
        return ODDPARITY;
    case Parity::Even:
        return EVENPARITY;
    case Parity::Mark:
        return MARKPARITY;
    case Parity::Space:
        return SPACEPARITY;
    case Parity::None:
        break;
    }
    return NOPARITY;
}

BYTE stopBitScheme(StopBits stopBits)
{
    switch (stopBits) {
    case StopBits::OnePointFive:
        return ONE5STOPBITS;
    case StopBits::Two:
        return TWOSTOPBITS;
    case StopBits::One:
        break;
    }
    return ONESTOPBIT;
}

// The device control block: frame and speed from the parameters, and every
// flag fixed whatever the parameter string asked for.
DCB controlBlockFor(const LineParameters &parameters)
{
    DCB block{};
    block.DCBlength = sizeof(DCB);
    block.BaudRate = parameters.baudRate;
    // dataBits is not range-checked here; SetCommState judges the frame, and openPortBackend turns
    // its ERROR_INVALID_PARAMETER into BadParameters.
    block.ByteSize = BYTE(parameters.dataBits);
    block.Parity = parityScheme(parameters.parity);
    block.StopBits = stopBitScheme(parameters.stopBits);
    block.fBinary = 1;
    block.fParity = 0; // the parity bit is sent, but received bytes are not tested
    block.fOutxCtsFlow = 0;
    block.fOutxDsrFlow = 0;
    block.fDtrControl = DTR_CONTROL_DISABLE;
    block.fDsrSensitivity = 0;
    // With fOutX and fInX both cleared, this flag and the XON/XOFF limits and characters below do
    // not steer the line; they are only given ordinary values.
    block.fTXContinueOnXoff = 1;
    block.fOutX = 0;
    block.fInX = 0;
    block.fErrorChar = 0;
    block.fNull = 1; // NUL bytes are discarded by the driver
    block.fRtsControl = RTS_CONTROL_DISABLE;
    block.fAbortOnError = 0;
    block.XonLim = 1000;
    block.XoffLim = 1000;
    block.XonChar = 17;
    block.XoffChar = 19;
    return block;
}

// Owns the handle from the open until destruction; m_gone latches the first failure, so from then
// on every read and write answers at once without touching the handle.
class WindowsSerialPort final : public PortBackend
{
public:
    explicit WindowsSerialPort(HANDLE handle) : m_handle(handle) {}
    // Read by windowsPortHandle so that checks can query the line's settings.
    HANDLE handle() const { return m_handle; }
    ~WindowsSerialPort() override { CloseHandle(m_handle); }
    WindowsSerialPort(const WindowsSerialPort &) = delete;
    WindowsSerialPort &operator=(const WindowsSerialPort &) = delete;

    void setReadTimeout(std::int32_t milliseconds) override
    {
        // A negative time-out becomes 0; it goes to the driver at once and is kept so readByte can
        // restore it.
        m_timeout = DWORD(std::max<std::int32_t>(milliseconds, 0));
        applyTimeout(m_timeout);
    }

    bool writeByte(std::uint8_t byte) override
    {
        if (m_gone)
            return false;
        DWORD written = 0;
        // A failed WriteFile latches the port as gone, while a call that succeeds but writes
        // nothing only returns false.
        if (!WriteFile(m_handle, &byte, 1, &written, nullptr)) {
            m_gone = true;
            return false;
        }
        return written == 1;
    }

    ReadResult readByte(std::uint8_t &byte) override
    {
        if (m_gone)
            return ReadResult::DeviceGone;
        using Clock = std::chrono::steady_clock;
        // The whole call, including any dropped NULs, shares this one deadline.
        const auto deadline = Clock::now() + std::chrono::milliseconds(m_timeout);
        bool shortened = false;
        ReadResult result = ReadResult::TimedOut;
        for (;;) {
            std::uint8_t received = 0;
            DWORD count = 0;
            if (!ReadFile(m_handle, &received, 1, &count, nullptr)) {
                m_gone = true;
                result = ReadResult::DeviceGone;
                break;
            }
            // No byte came: this is taken as a time-out, and result stays TimedOut unless
            // ClearCommError shows the driver is gone.
            if (count == 0) {
                // Some drivers of unplugged adapters answer at once with
                // nothing; the error query fails for those.
                DWORD errors = 0;
                if (!ClearCommError(m_handle, &errors, nullptr)) {
                    m_gone = true;
                    result = ReadResult::DeviceGone;
                }
                break;
            }
            if (received != 0) {
                byte = received;
                result = ReadResult::Byte;
                break;
            }
            // fNull should have kept this NUL away; a driver that ignores it
            // must not let it through either, nor restart the time-out.
            const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            applyTimeout(DWORD(std::max<decltype(remaining)>(remaining, 0)));
            shortened = true;
        }
        // The next read must start with the full time-out, not the shortened one.
        if (shortened)
            applyTimeout(m_timeout);
        return result;
    }

private:
    // Both write constants at 0 mean writes have no total time-out; only the read wait changes
    // between calls.
    void applyTimeout(DWORD milliseconds)
    {
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.ReadTotalTimeoutMultiplier = 0;
        timeouts.ReadTotalTimeoutConstant = milliseconds;
        timeouts.WriteTotalTimeoutMultiplier = 0;
        timeouts.WriteTotalTimeoutConstant = 0;
        SetCommTimeouts(m_handle, &timeouts);
    }

    HANDLE m_handle = INVALID_HANDLE_VALUE;
    DWORD m_timeout = 0;
    bool m_gone = false;
};

std::unique_ptr<PortBackend> fail(BackendOpenFailure &failure, OpenFailure kind, DWORD error)
{
    failure.kind = kind;
    failure.detail = systemWords(error);
    return nullptr;
}

// Accepts "COM" in any letter case followed by one or more digits: "com3" and "COM12" pass, while
// "COM" and "COM1a" fail; OR-ing with 0x20 lowercases an ASCII letter.
bool isComName(const std::string &name)
{
    if (name.size() < 4 || (name[0] | 0x20) != 'c' || (name[1] | 0x20) != 'o' || (name[2] | 0x20) != 'm')
        return false;
    return std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

void *windowsPortHandle(const PortBackend &port)
{
    // The dynamic_cast yields null for any other backend, so the function answers null rather than
    // another backend's state.
    const auto *windowsPort = dynamic_cast<const WindowsSerialPort *>(&port);
    return windowsPort ? windowsPort->handle() : nullptr;
}

// "COM12" becomes \\.\COM12; any other name, such as a path, passes through unchanged.
std::string systemDeviceName(const std::string &portName)
{
    // From COM10 on, the name is only known in the device namespace; the
    // prefix does no harm to the lower numbers.
    return isComName(portName) ? "\\\\.\\" + portName : portName;
}

std::unique_ptr<PortBackend> openPortBackend(const std::string &portName, const LineParameters &parameters,
                                             BackendOpenFailure &failure)
{
    failure = {};
    failure.device = systemDeviceName(portName);
    const std::wstring device = widened(failure.device);
    // An empty name, or one that failed to convert, is reported as no such port without calling
    // the system.
    if (device.empty())
        return fail(failure, OpenFailure::NoSuchPort, ERROR_FILE_NOT_FOUND);

    // Share mode 0: no other program can open the port while we hold it.
    const HANDLE handle = CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return fail(failure, failureFor(error), error);
    }
    // From here the port owns the handle, so every early return closes it.
    auto port = std::make_unique<WindowsSerialPort>(handle);

    DCB block = controlBlockFor(parameters);
    if (!SetCommState(handle, &block)) {
        const DWORD error = GetLastError();
        // The driver rejecting the frame or speed is reported as bad parameters; any other error
        // keeps its own kind.
        return fail(failure, error == ERROR_INVALID_PARAMETER ? OpenFailure::BadParameters : OpenFailure::Other,
                    error);
    }
    // Recommended sizes only: a driver may keep its own.
    SetupComm(handle, queueSize, queueSize);
    // Bytes that arrived before the line was configured are not the peer's answer.
    PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
    // Reads start with a zero wait, taking only a byte already waiting, until SetComReadTimeout is
    // called.
    port->setReadTimeout(0);
    return port;
}
