// Runs the Windows port code against the controller simulator
// (orlo-stelvo-simulator) and reads back from the system what reached the
// port. tests/wine/wine-port-check.sh runs it under Wine, with simulators on
// pseudo-terminals behind COM ports:
//   simulatorcheck line=COMa line-protocol=FILE bulk=COMb bulk-protocol=FILE
//                  hang-up=COMc hang-up-after=N missing=COMd
//   line     answers every poll with a short protocol (--repeat)
//   bulk     answers one poll with a long protocol, a NUL in every line (--inject 0)
//   hang-up  drops the line after N bytes of the line protocol (--hang-up-after)
//   missing  a port that does not exist
// Each FILE holds the bytes a download must deliver. One line per check:
// "pass", "FAIL", or under Wine "wine difference" where Wine reports the
// value it is known to report in place of the Windows one; any other value
// fails there too. Exit code 0 when nothing failed.
#include "serial/portbackend.h"
#include "serial/serialport_win.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Sent once per poll interval by download(), and once by checkStaleInputDiscarded to provoke an
// answer while the port is closed.
constexpr std::uint8_t pollByte = 17;
// Used as the read time-out between polls and as the expected wait of a silent read; 30000 / 125
// gives the 240 polls download() tries before it gives up.
constexpr std::int32_t pollInterval = 125; // the download draws 100 to 149
// A download ends with the first read that waits this long without a byte, so the last read of a
// good download should take about 3000 ms.
constexpr std::int32_t silenceTimeout = 3000;
// Longer only on a hang; a loaded machine may take many times the read's own time.
constexpr std::int32_t hangMilliseconds = 30000;

// Counts and prints one line per check as it happens, flushing each, so lines already printed are
// not lost if a later check hangs; finish() prints the totals and gives the exit code.
class Report
{
public:
    explicit Report(bool underWine) : m_underWine(underWine) {}

    // The plain form: detail is printed only on failure, so callers may build it unconditionally.
    void check(const std::string &name, bool ok, const std::string &detail = {})
    {
        if (ok)
            pass(name);
        else
            fail(name, detail);
    }

    // A value that Wine 8.0 on a pseudo-terminal reports otherwise than
    // Windows: under Wine exactly that value is a known difference and any
    // other a failure, so that a change in Wine or in the port code shows.
    void check(const std::string &name, const std::string &actual, const std::string &onWindows,
        const std::string &underWine, const std::string &detail = {})
    {
        const std::string extra = detail.empty() ? std::string() : "; " + detail;
        if (actual == onWindows) {
            pass(name);
        } else if (m_underWine && actual == underWine) {
            ++m_differences;
            std::printf("wine difference  %s: %s as Wine reports, Windows %s%s\n", name.c_str(), actual.c_str(),
                onWindows.c_str(), extra.c_str());
            std::fflush(stdout);
        } else {
            // Under Wine the failure names both accepted values, e.g. "got 0x0001, want 0x0881 (or
            // 0x1011 as Wine reports)".
            fail(name,
                "got " + actual + ", want " + onWindows
                    + (m_underWine ? " (or " + underWine + " as Wine reports)" : std::string()) + extra);
        }
    }

    int finish() const
    {
        std::printf("%d passed, %d failed, %d wine differences\n", m_passed, m_failed, m_differences);
        // Exit code 1 as soon as any check failed.
        return m_failed == 0 ? 0 : 1;
    }

private:
    void pass(const std::string &name)
    {
        ++m_passed;
        std::printf("pass  %s\n", name.c_str());
        std::fflush(stdout);
    }

    void fail(const std::string &name, const std::string &detail)
    {
        ++m_failed;
        std::printf("FAIL  %s: %s\n", name.c_str(), detail.c_str());
        std::fflush(stdout);
    }

    bool m_underWine;
    int m_passed = 0;
    int m_failed = 0;
    int m_differences = 0;
};

bool runningUnderWine()
{
    // Wine's ntdll exports wine_get_version and the Windows one does not, so finding it marks the
    // run as under Wine.
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::string got(unsigned long actual, unsigned long expected)
{
    return "got " + std::to_string(actual) + ", want " + std::to_string(expected);
}

std::string nameOf(ReadResult result)
{
    switch (result) {
    case ReadResult::Byte:
        return "a byte";
    case ReadResult::TimedOut:
        return "TimedOut";
    case ReadResult::DeviceGone:
        return "DeviceGone";
    }
    // Covers a value outside the three enumerators.
    return "?";
}

long long millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The failure details are dropped; callers learn only whether the open worked.
std::unique_ptr<PortBackend> openPort(const std::string &port, std::string_view parameters = "19200,N,8,1")
{
    BackendOpenFailure failure;
    return openPortBackend(port, parameters, failure);
}

HANDLE handleOf(const PortBackend &port)
{
    // The native handle lets the checks ask Windows directly what the port code set, instead of
    // relying on the backend's own view.
    return static_cast<HANDLE>(windowsPortHandle(port));
}

// The flag word follows BaudRate in the device control block.
DWORD flagWord(const DCB &block)
{
    DWORD flags = 0;
    // The DCB flags are bit-fields without an address, so the word is copied as raw bytes from
    // just past BaudRate; memcpy avoids an aliasing pointer cast.
    std::memcpy(&flags, reinterpret_cast<const char *>(&block) + offsetof(DCB, BaudRate) + sizeof block.BaudRate,
                sizeof flags);
    return flags;
}

std::string hex(DWORD word)
{
    char text[16];
    // Only the low 16 bits are shown and so compared, e.g. a word 0x00000881 prints as 0x0881.
    std::snprintf(text, sizeof text, "0x%04lx", static_cast<unsigned long>(word & 0xffff));
    return text;
}

// The flag word the port code sets: fBinary, fTXContinueOnXoff and fNull.
constexpr DWORD portFlagWord = 0x0881;
// Wine keeps neither fTXContinueOnXoff nor fNull, and reports DTR and RTS
// enabled (a pseudo-terminal has no modem lines to hold off).
constexpr DWORD wineFlagWord = 0x1011;

// The flags that differ from the port code's word, by name.
std::string flagDifferences(const DCB &block)
{
    struct Flag
    {
        const char *name;
        unsigned actual;
        unsigned expected;
    };
    // The flags portFlagWord describes, each with the value the port code sets, so a mismatching
    // word can be explained flag by flag.
    const std::array flags{
        Flag{"fBinary", block.fBinary, 1},
        Flag{"fParity", block.fParity, 0},
        Flag{"fOutxCtsFlow", block.fOutxCtsFlow, 0},
        Flag{"fOutxDsrFlow", block.fOutxDsrFlow, 0},
        Flag{"fDtrControl", block.fDtrControl, DTR_CONTROL_DISABLE},
        Flag{"fDsrSensitivity", block.fDsrSensitivity, 0},
        Flag{"fTXContinueOnXoff", block.fTXContinueOnXoff, 1},
        Flag{"fOutX", block.fOutX, 0},
        Flag{"fInX", block.fInX, 0},
        Flag{"fErrorChar", block.fErrorChar, 0},
        Flag{"fNull", block.fNull, 1},
        Flag{"fRtsControl", block.fRtsControl, RTS_CONTROL_DISABLE},
        Flag{"fAbortOnError", block.fAbortOnError, 0},
    };
    std::string text;
    // Only mismatches are listed, comma-separated, e.g. "fTXContinueOnXoff 0, fNull 0"; an empty
    // string means every listed flag matches.
    for (const Flag &flag : flags)
        if (flag.actual != flag.expected)
            text += std::string(text.empty() ? "" : ", ") + flag.name + " " + std::to_string(flag.actual);
    return text;
}

DWORD bytesWaiting(HANDLE handle)
{
    DWORD errors = 0;
    COMSTAT status{};
    // cbInQue is the count of bytes the driver holds unread; DWORD(-1) marks a failed query and
    // must not be read as a count.
    return ClearCommError(handle, &errors, &status) ? status.cbInQue : DWORD(-1);
}

struct Download
{
    // Every byte received, in order, NUL bytes included.
    std::string bytes;
    // What ended the download: TimedOut for silence, DeviceGone for a lost line; it is never Byte
    // once download() returns.
    ReadResult last = ReadResult::TimedOut;
    // Duration of that final read only; stays 0 when no poll was answered.
    long long lastReadMilliseconds = 0;
};

// The download's own order: the poll interval as time-out, a poll, then the
// silence time-out once the controller answers, one byte per read.
Download download(PortBackend &port)
{
    Download result;
    port.setReadTimeout(pollInterval);
    std::uint8_t byte = 0;
    // At most 240 polls (30000 / 125), so a controller that never answers ends the loop after
    // about 30 s instead of hanging.
    for (int poll = 0; poll < hangMilliseconds / pollInterval; ++poll) {
        port.writeByte(pollByte);
        result.last = port.readByte(byte);
        // Any answer ends polling; the first byte is not inspected and becomes the protocol's
        // first byte.
        if (result.last != ReadResult::TimedOut)
            break;
    }
    // No answer within the polls, or the line gone: returned with no bytes.
    if (result.last != ReadResult::Byte)
        return result;
    // Switched only once the answer has started; with the poll interval as time-out, any gap
    // longer than 125 ms would end the download.
    port.setReadTimeout(silenceTimeout);
    for (;;) {
        // The byte of the previous read is stored first, so the poll loop's answering byte is kept
        // and the final failed read adds nothing.
        result.bytes.push_back(char(byte));
        // Each read is timed so the one that ends the download can be checked against
        // silenceTimeout.
        const auto start = Clock::now();
        result.last = port.readByte(byte);
        result.lastReadMilliseconds = millisecondsSince(start);
        if (result.last != ReadResult::Byte)
            return result;
    }
}

std::string firstDifference(const std::string &actual, const std::string &expected)
{
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    // When one string is a prefix of the other, the index equals the shorter length, e.g. 10 bytes
    // against 12 gives "first difference at 10".
    return std::to_string(actual.size()) + " bytes, want " + std::to_string(expected.size()) + "; first difference at "
        + std::to_string(at);
}

void checkLineSettings(Report &report, const std::string &port)
{
    struct Case
    {
        const char *text;
        DWORD baudRate;
        BYTE parity;
        BYTE wineParity;
        BYTE stopBits;
    };
    // Linux clears PARENB on a pseudo-terminal but keeps PARODD, a pair that
    // Wine's GetCommState has no case for: it leaves Parity as it found it,
    // which reads 33 under Wine 8.0.
    constexpr BYTE wineOddParity = 33;
    // The five strings the settings dialog offers.
    const std::array cases {
        Case { "19200,N,8,1", 19200, NOPARITY, NOPARITY, ONESTOPBIT },
        Case { "1200,N,8,2", 1200, NOPARITY, NOPARITY, TWOSTOPBITS },
        Case { "19200,N,8,2", 19200, NOPARITY, NOPARITY, TWOSTOPBITS },
        Case { "1200,N,8,1", 1200, NOPARITY, NOPARITY, ONESTOPBIT },
        Case { "2400,O,8,1", 2400, ODDPARITY, wineOddParity, ONESTOPBIT },
    };
    // Each case opens the port anew and reads the state back with GetCommState, so every setting
    // is checked as Windows holds it.
    for (const Case &c : cases) {
        const std::string name = std::string("line ") + c.text + ": ";
        BackendOpenFailure failure;
        const auto opened = openPortBackend(port, c.text, failure);
        report.check(name + "opens", opened != nullptr, failure.detail);
        if (!opened)
            continue;
        DCB block{};
        block.DCBlength = sizeof block;
        const bool read = GetCommState(handleOf(*opened), &block);
        report.check(name + "GetCommState", read, "error " + std::to_string(GetLastError()));
        if (!read)
            continue;
        report.check(name + "baud rate", block.BaudRate == c.baudRate, got(block.BaudRate, c.baudRate));
        // Compared as text so the Wine value 33, which matches no parity constant, can be shown as
        // it is.
        report.check(
            name + "parity", std::to_string(block.Parity), std::to_string(c.parity), std::to_string(c.wineParity));
        report.check(name + "byte size", block.ByteSize == 8, got(block.ByteSize, 8));
        report.check(name + "stop bits", block.StopBits == c.stopBits, got(block.StopBits, c.stopBits));
        report.check(
            name + "flag word", hex(flagWord(block)), hex(portFlagWord), hex(wineFlagWord), flagDifferences(block));
        // Checked apart from the flag word, so under Wine, where the word is a known difference, a
        // set flow-control, parity or error flag still fails.
        report.check(name + "no flow control, no parity test, no error handling",
                     !block.fOutxCtsFlow && !block.fOutxDsrFlow && !block.fDsrSensitivity && !block.fOutX
                         && !block.fInX && !block.fParity && !block.fErrorChar && !block.fAbortOnError
                         && block.fBinary,
                     flagDifferences(block));
        // Wine reports limits of its own, whatever was set.
        report.check(name + "XonLim/XoffLim", std::to_string(block.XonLim) + "/" + std::to_string(block.XoffLim),
            "1000/1000", "10/10");
        // XonChar and XoffChar are char; the BYTE cast keeps a high value from printing as a
        // sign-extended number.
        report.check(name + "XonChar/XoffChar", block.XonChar == 17 && block.XoffChar == 19,
                     got(BYTE(block.XonChar), 17) + " and " + got(BYTE(block.XoffChar), 19));
    }
}

void checkTimeouts(Report &report, const std::string &port)
{
    const auto opened = openPort(port);
    if (!opened)
        return report.check("time-outs: port opens", false);
    // The 0 pass reads the time-outs straight after the open, before any setReadTimeout, and
    // expects a zero constant there.
    for (const std::int32_t milliseconds : {0, pollInterval, silenceTimeout}) {
        if (milliseconds)
            opened->setReadTimeout(milliseconds);
        COMMTIMEOUTS timeouts{};
        const bool read = GetCommTimeouts(handleOf(*opened), &timeouts);
        // Every field is compared, so a setReadTimeout that changes anything besides the read
        // constant fails.
        const bool ok = read && timeouts.ReadIntervalTimeout == MAXDWORD && timeouts.ReadTotalTimeoutMultiplier == 0
            && timeouts.ReadTotalTimeoutConstant == DWORD(milliseconds) && timeouts.WriteTotalTimeoutMultiplier == 0
            && timeouts.WriteTotalTimeoutConstant == 0;
        report.check("time-outs after " + std::to_string(milliseconds) + " ms", ok,
                     "interval " + std::to_string(timeouts.ReadIntervalTimeout) + ", multiplier "
                         + std::to_string(timeouts.ReadTotalTimeoutMultiplier) + ", constant "
                         + std::to_string(timeouts.ReadTotalTimeoutConstant) + ", write "
                         + std::to_string(timeouts.WriteTotalTimeoutMultiplier) + "/"
                         + std::to_string(timeouts.WriteTotalTimeoutConstant));
    }
}

void checkBadParametersLeaveThePort(Report &report, const std::string &port)
{
    // The holder sets 1200 baud and two stop bits; after a refused open these must still read back
    // unchanged.
    const auto holder = openPort(port, "1200,N,8,2");
    if (!holder)
        return report.check("bad parameters: port opens", false);
    BackendOpenFailure failure;
    const auto opened = openPortBackend(port, "19200,X,8,1", failure);
    // The bad open must fail as BadParameters while the holder keeps the port open.
    report.check("bad parameters: refused as BadParameters", !opened && failure.kind == OpenFailure::BadParameters,
                 "failure " + std::to_string(int(failure.kind)));
    DCB block{};
    block.DCBlength = sizeof block;
    GetCommState(handleOf(*holder), &block);
    report.check("bad parameters: port untouched", block.BaudRate == 1200 && block.StopBits == TWOSTOPBITS,
                 got(block.BaudRate, 1200) + ", stop bits " + got(block.StopBits, TWOSTOPBITS));
}

void checkExclusiveOpen(Report &report, const std::string &port)
{
    // The holder keeps the port for the whole check, so the second open meets a held port.
    const auto holder = openPort(port);
    if (!holder)
        return report.check("second open: port opens", false);
    BackendOpenFailure failure;
    const auto second = openPortBackend(port, "19200,N,8,1", failure);
    // Wine lets a second open of a held port succeed.
    const std::string outcome = second      ? "opened"
        : failure.kind == OpenFailure::Busy ? "Busy"
                                            : "failure " + std::to_string(int(failure.kind));
    // Under Wine a successful second open is the known difference; any other failure kind fails.
    report.check("second open: refused as Busy", outcome, "Busy", "opened");
    DCB block{};
    block.DCBlength = sizeof block;
    // The refused second open must not have disturbed the holder's handle.
    report.check("second open: holder keeps its port", GetCommState(handleOf(*holder), &block) != 0,
                 "error " + std::to_string(GetLastError()));
}

void checkSilentRead(Report &report, const std::string &port)
{
    const auto opened = openPort(port);
    // No poll is sent, so the line stays silent.
    if (!opened)
        return report.check("silent line: port opens", false);
    opened->setReadTimeout(pollInterval);
    std::uint8_t byte = 0;
    const auto start = Clock::now();
    const ReadResult result = opened->readByte(byte);
    const long long waited = millisecondsSince(start);
    report.check("silent line: read times out with no byte", result == ReadResult::TimedOut,
                 nameOf(result));
    // At least 115 ms (125 - 10, allowing for timer granularity) and under 30125 ms.
    report.check("silent line: after about its time",
                 waited >= pollInterval - 10 && waited < pollInterval + hangMilliseconds,
                 std::to_string(waited) + " ms for " + std::to_string(pollInterval));
}

// The simulator answers a poll while the port is closed; the answer waits in
// the line's input until the next open throws it away.
void checkStaleInputDiscarded(Report &report, const std::string &port)
{
    // The temporary backend is destroyed at the end of this statement, closing the port right
    // after the poll, so the answer arrives while nothing is open.
    if (const auto opened = openPort(port))
        opened->writeByte(pollByte);

    // Opened without the port code, so nothing is purged: the answer must be there.
    const std::wstring device = L"\\\\.\\" + std::wstring(port.begin(), port.end());
    // Share mode 0 asks for the port alone; the "\\.\" prefix forms the device name Windows needs.
    const HANDLE raw = CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD stale = 0;
    // Polls every 100 ms for up to 300 rounds (30 s) until the driver holds input; a failed query
    // also keeps waiting, and an invalid handle skips the loop with stale at 0, which fails the
    // next check.
    for (int wait = 0;
         raw != INVALID_HANDLE_VALUE && wait < hangMilliseconds / 100 && (stale == 0 || stale == DWORD(-1)); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stale = bytesWaiting(raw);
    }
    if (raw != INVALID_HANDLE_VALUE)
        CloseHandle(raw);
    report.check("stale input: waits before the open", stale > 0 && stale != DWORD(-1),
                 std::to_string(stale) + " bytes waiting");

    // This open goes through the port code, which must discard what the raw handle found waiting.
    const auto opened = openPort(port);
    if (!opened)
        return report.check("stale input: port opens", false);
    report.check("stale input: none waiting after the open", bytesWaiting(handleOf(*opened)) == 0,
                 std::to_string(bytesWaiting(handleOf(*opened))) + " bytes waiting");
    opened->setReadTimeout(pollInterval);
    std::uint8_t byte = 0;
    // A byte here would be the stale answer surviving the open.
    const ReadResult result = opened->readByte(byte);
    report.check("stale input: a read finds none", result == ReadResult::TimedOut,
                 nameOf(result) + ", byte " + std::to_string(byte));
}

void checkDownload(Report &report, const std::string &name, const std::string &port, const std::string &expected)
{
    const auto opened = openPort(port);
    if (!opened)
        return report.check(name + ": port opens", false);
    const auto start = Clock::now();
    const Download received = download(*opened);
    // Covers polling, the transfer and the final silence, so it runs about 3 s longer than the
    // transfer; it is printed, not checked.
    const long long took = millisecondsSince(start);
    // Empty means no poll was answered within the 240 polls.
    report.check(name + ": poll answered", !received.bytes.empty());
    report.check(name + ": bytes exact", received.bytes == expected, firstDifference(received.bytes, expected));
    // A complete download ends on silence, not on a lost line.
    report.check(name + ": ends timed out", received.last == ReadResult::TimedOut,
                 nameOf(received.last));
    report.check(name + ": last read waits about its time",
                 received.lastReadMilliseconds >= silenceTimeout - 10
                     && received.lastReadMilliseconds < silenceTimeout + hangMilliseconds,
                 std::to_string(received.lastReadMilliseconds) + " ms for " + std::to_string(silenceTimeout));
    std::printf("      %s: %zu bytes in %lld ms\n", name.c_str(), received.bytes.size(), took);
}

void checkHangUp(Report &report, const std::string &port, const std::string &protocol, std::size_t hangUpAfter)
{
    const auto opened = openPort(port);
    if (!opened)
        return report.check("hang-up: port opens", false);
    const Download received = download(*opened);
    // substr clips the expectation to the bytes sent before the line dropped, or keeps the whole
    // protocol when N exceeds its length.
    report.check("hang-up: bytes up to the hang-up", received.bytes == protocol.substr(0, hangUpAfter),
                 firstDifference(received.bytes, protocol.substr(0, hangUpAfter)));
    // The lost line must end the download as DeviceGone instead of waiting out the silence
    // time-out.
    report.check("hang-up: DeviceGone", received.last == ReadResult::DeviceGone,
                 nameOf(received.last) + " after "
                     + std::to_string(received.lastReadMilliseconds) + " ms");
    std::uint8_t byte = 0;
    opened->setReadTimeout(hangMilliseconds); // not waited out: it returns at once
    const auto start = Clock::now();
    const ReadResult later = opened->readByte(byte);
    const long long waited = millisecondsSince(start);
    // Once gone, the port must not block: a read allowed 30 s must return DeviceGone well before.
    report.check("hang-up: a later read returns at once",
                 later == ReadResult::DeviceGone && waited < hangMilliseconds,
                 nameOf(later) + " after " + std::to_string(waited) + " ms");
}

void checkMissingPort(Report &report, const std::string &port)
{
    BackendOpenFailure failure;
    const auto opened = openPortBackend(port, "19200,N,8,1", failure);
    // Only NoSuchPort passes; another failure kind or a successful open fails.
    report.check("missing port: NoSuchPort", !opened && failure.kind == OpenFailure::NoSuchPort,
                 opened ? "opened" : "failure " + std::to_string(int(failure.kind)) + ": " + failure.detail);
}

std::string fileBytes(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    // A missing or unreadable file gives an empty string, which fails the download checks instead
    // of the usage test.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char *argv[])
{
    // Arguments are key=value pairs in any order; anything without "=" is ignored, and a repeated
    // key keeps its last value.
    std::map<std::string, std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto equals = argument.find('=');
        if (equals != std::string::npos)
            arguments[argument.substr(0, equals)] = argument.substr(equals + 1);
    }
    for (const char *key : {"line", "line-protocol", "bulk", "bulk-protocol", "hang-up", "hang-up-after", "missing"}) {
        // operator[] inserts an empty value for an absent key, so a missing argument and an empty
        // one are both usage errors.
        if (arguments[key].empty()) {
            std::fprintf(stderr, "usage: %s line=COMa line-protocol=FILE bulk=COMb bulk-protocol=FILE hang-up=COMc "
                                 "hang-up-after=N missing=COMd\n", argv[0]);
            return 2;
        }
    }
    const std::string lineProtocol = fileBytes(arguments["line-protocol"]);
    const std::string bulkProtocol = fileBytes(arguments["bulk-protocol"]);

    // Decided once and passed to Report, which then accepts the known Wine values.
    const bool underWine = runningUnderWine();
    std::printf("running %s\n", underWine ? "under Wine" : "on Windows");
    Report report(underWine);
    const std::string &line = arguments["line"];
    // The checks up to checkSilentRead share the line port; each releases its backends when it
    // returns, so the next can open the port again.
    checkStaleInputDiscarded(report, line);
    checkLineSettings(report, line);
    checkTimeouts(report, line);
    checkBadParametersLeaveThePort(report, line);
    checkExclusiveOpen(report, line);
    checkSilentRead(report, line);
    checkDownload(report, "poll", line, lineProtocol);
    checkDownload(report, "64 kB with NUL bytes", arguments["bulk"], bulkProtocol);
    // hang-up-after must start with a decimal count; std::stoul throws on text without one.
    checkHangUp(report, arguments["hang-up"], lineProtocol, std::stoul(arguments["hang-up-after"]));
    checkMissingPort(report, arguments["missing"]);
    return report.finish();
}
