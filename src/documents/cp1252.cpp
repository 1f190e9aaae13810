/*
 * Converts between Windows-1252 bytes and text at one UTF-16 unit per byte. Bytes below 0x80 and
 * from 0xA0 up keep their value as the code point; 0x80 to 0x9F go through the table.
 */
#include "documents/cp1252.h"

#include <array>

namespace {
// Unicode code points of the bytes 0x80 to 0x9F.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::optional<char> encode(char16_t unit)
{
    // The same ranges that decoding passes through unchanged.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return char(unit);
    // Reverse lookup in the table: U+20AC is at index 0, so it becomes 0x80.
    for (std::size_t i = 0; i < HighControls.size(); ++i) {
        if (HighControls[i] == unit)
            return char(0x80 + i);
    }
    return std::nullopt;
}
} // namespace

QString fromCp1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ = QChar(value >= 0x80 && value < 0xA0 ? HighControls[value - 0x80] : char16_t(value));
    }
    return text;
}

Cp1252Encoding toCp1252(QStringView text)
{
    Cp1252Encoding result;
    result.bytes.resize(text.size());
    char *out = result.bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto byte = encode(text[i].unicode());
        // Each UTF-16 unit is checked alone, so half of a surrogate pair also stops here; the
        // bytes before it remain, e.g. "ab€✓" gives "ab" plus 0x80 and index 3.
        if (!byte) {
            result.bytes.truncate(i);
            result.firstUnencodable = i;
            return result;
        }
        *out++ = *byte;
    }
    return result;
}
