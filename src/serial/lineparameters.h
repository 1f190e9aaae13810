#pragma once
// Line parameter strings in the mode-command syntax users type:
//   "19200,N,8,1"   baud rate, parity letter, data bits, stop bits,
//                   optionally a fifth flow token ("x" or "p");
//   "baud=19200 parity=N data=8 stop=1"   optionally with the flow keywords
//                   to=, xon=, odsr=, octs=, idsr=, dtr=, rts=.
// Letters may be of either case, blanks may stand around commas and '=' and
// at both ends. Flow requests are read and then ignored: the line never uses
// flow control. Plain C++, so every platform's port code can use it.
#include <cstdint>
#include <optional>
#include <string_view>

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OnePointFive, Two };

struct LineParameters
{
    std::uint32_t baudRate = 19200;
    Parity parity = Parity::None;
    int dataBits = 8;
    StopBits stopBits = StopBits::One;

    bool operator==(const LineParameters &) const = default;
};

// Nothing when the text cannot be read as a complete set of line parameters.
std::optional<LineParameters> parseLineParameters(std::string_view text);
