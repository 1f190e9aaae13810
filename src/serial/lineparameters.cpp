/*
 * Reads a line parameter string in either accepted form: parseLineParameters trims it, rejects
 * control characters other than tab, and picks the keyword form when any '=' appears, the comma
 * form otherwise. Both forms come down to four field texts (baud, parity, data, stop) that
 * fromFields parses, each with its own helper, yielding parameters only when all four parse. Flow
 * tokens and flow keywords are checked for a valid spelling and then dropped.
 */
#include "serial/lineparameters.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Only spaces and tabs count as blanks; the result is a view into the same text, so nothing is
// copied.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// ASCII letters only: any byte outside 'A'..'Z', including bytes of UTF-8 sequences, passes
// through unchanged.
std::string lowered(std::string_view text)
{
    std::string result(text);
    for (char &c : result)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return result;
}

// Always yields at least one part: "" gives one empty part, "a,,b" gives "a", "" and "b", and a
// trailing separator gives a trailing empty part, which later fails its parser.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

std::optional<std::uint32_t> baudRateFrom(std::string_view text)
{
    // At most seven digits keeps the value below 10^7, so the accumulation cannot overflow 32
    // bits.
    if (text.empty() || text.size() > 7)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + std::uint32_t(c - '0');
    }
    // The mode command's two-digit short forms.
    static constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 9> shortForms{{
        {11, 110}, {15, 150}, {30, 300}, {60, 600}, {12, 1200}, {24, 2400}, {48, 4800}, {96, 9600}, {19, 19200}}};
    // Short forms are matched before the range check, because most of them ("11", "15", "30")
    // would fail it: "11" becomes 110. Only two-digit text counts, so "096" stays 96 baud, which
    // lies inside the range.
    if (text.size() == 2)
        for (const auto &[shortForm, rate] : shortForms)
            if (value == shortForm)
                return rate;
    if (value < 50 || value > 4000000)
        return std::nullopt;
    return value;
}

std::optional<Parity> parityFrom(std::string_view text)
{
    // A single letter of either case; a spelled-out word such as "none" fails.
    const std::string letter = lowered(text);
    if (letter == "n")
        return Parity::None;
    if (letter == "o")
        return Parity::Odd;
    if (letter == "e")
        return Parity::Even;
    if (letter == "m")
        return Parity::Mark;
    if (letter == "s")
        return Parity::Space;
    return std::nullopt;
}

std::optional<int> dataBitsFrom(std::string_view text)
{
    // One digit from 5 to 8; "08" or "8.0" fails.
    if (text.size() != 1 || text[0] < '5' || text[0] > '8')
        return std::nullopt;
    return text[0] - '0';
}

std::optional<StopBits> stopBitsFrom(std::string_view text)
{
    // Exact text only: "1.0" or "2.0" fails.
    if (text == "1")
        return StopBits::One;
    if (text == "1.5")
        return StopBits::OnePointFive;
    if (text == "2")
        return StopBits::Two;
    return std::nullopt;
}

std::optional<LineParameters> fromFields(std::string_view baud, std::string_view parity, std::string_view data,
                                         std::string_view stop)
{
    const auto baudRate = baudRateFrom(baud);
    const auto parityScheme = parityFrom(parity);
    const auto dataBits = dataBitsFrom(data);
    const auto stopBits = stopBitsFrom(stop);
    // Every field is parsed before the check, and one bad field fails the whole set.
    if (!baudRate || !parityScheme || !dataBits || !stopBits)
        return std::nullopt;
    return LineParameters{*baudRate, *parityScheme, *dataBits, *stopBits};
}

// "19200,N,8,1" with an optional fifth flow token.
std::optional<LineParameters> fromCommaForm(std::string_view text)
{
    std::vector<std::string_view> fields = split(text, ',');
    // Trimming each field lets blanks stand around the commas: "19200 , n , 8 , 1" parses.
    for (auto &field : fields)
        field = trimmed(field);
    // A fifth field must be "x" or "p" in either case; an empty one, as in "19200,N,8,1,", fails.
    if (fields.size() == 5) {
        const std::string flow = lowered(fields[4]);
        if (flow != "x" && flow != "p")
            return std::nullopt;
    } else if (fields.size() != 4) {
        return std::nullopt;
    }
    return fromFields(fields[0], fields[1], fields[2], fields[3]);
}

bool isFlowKeyword(const std::string &key, const std::string &value)
{
    // The key comes already lowered and the value is lowered by the caller, so "XON=ON" is
    // accepted.
    if (key == "to" || key == "xon" || key == "odsr" || key == "octs" || key == "idsr")
        return value == "on" || value == "off";
    if (key == "dtr")
        return value == "on" || value == "off" || value == "hs";
    if (key == "rts")
        return value == "on" || value == "off" || value == "hs" || value == "tg";
    return false;
}

// Blanks separate the keywords; blanks beside '=' belong to neither side.
std::vector<std::string> keywordTokens(std::string_view text)
{
    std::string joined;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isBlank(text[i])) {
            std::size_t next = i;
            while (next < text.size() && isBlank(text[next]))
                ++next;
            // A run of blanks is dropped when '=' comes just before or just after it and becomes
            // one space otherwise: "baud = 19200  parity=N" turns into "baud=19200 parity=N".
            const bool besideEquals = (!joined.empty() && joined.back() == '=') || (next < text.size() && text[next] == '=');
            if (!besideEquals)
                joined += ' ';
            // Setting i to the last blank lets the loop's ++i land on the first character after
            // the run.
            i = next - 1;
            continue;
        }
        joined += text[i];
    }
    std::vector<std::string> tokens;
    for (std::string_view token : split(joined, ' '))
        tokens.emplace_back(token);
    return tokens;
}

// "baud=19200 parity=N data=8 stop=1" with optional flow keywords.
std::optional<LineParameters> fromKeywordForm(std::string_view text)
{
    std::array<std::optional<std::string>, 4> values; // baud, parity, data, stop
    static constexpr std::array<std::string_view, 4> names{"baud", "parity", "data", "stop"};
    for (const std::string &token : keywordTokens(text)) {
        const auto equals = token.find('=');
        // A token needs exactly one '=': a bare word or "a=b=c" fails.
        if (equals == std::string::npos || token.find('=', equals + 1) != std::string::npos)
            return std::nullopt;
        const std::string key = lowered(token.substr(0, equals));
        // Values keep their case here; parityFrom lowers its own, and flow values are lowered only
        // for the check below.
        const std::string value = token.substr(equals + 1);
        bool known = false;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (key == names[i]) {
                // A repeated key fails even when both values agree.
                if (values[i])
                    return std::nullopt;
                values[i] = value;
                known = true;
            }
        }
        // A key that is neither one of the four nor a flow keyword with an allowed value fails the
        // whole string.
        if (!known && !isFlowKeyword(key, lowered(value)))
            return std::nullopt;
    }
    // All four settings are required; there is no default for a missing one.
    for (const auto &value : values)
        if (!value)
            return std::nullopt;
    return fromFields(*values[0], *values[1], *values[2], *values[3]);
}

} // namespace

std::optional<LineParameters> parseLineParameters(std::string_view text)
{
    text = trimmed(text);
    // This check runs after trimming, which removes only spaces and tabs, so a trailing newline
    // also fails.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32 && c != '\t')
            return std::nullopt;
    // Any '=' selects the keyword form, so a mixed string such as "19200,N,8,1 to=on" fails there
    // on its token without '='.
    if (text.find('=') != std::string_view::npos)
        return fromKeywordForm(text);
    return fromCommaForm(text);
}
