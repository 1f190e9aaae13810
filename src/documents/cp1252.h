#pragma once
// Text lines are stored one byte per character in Windows-1252 on every
// platform, so files move between Windows and Linux unchanged. The five codes
// that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// C1 control characters of the same value, so every byte value round-trips.
#include <QByteArray>
#include <QString>
#include <optional>

QString fromCp1252(QByteArrayView bytes);

// The bytes of a text, or the index of the first character that has no
// Windows-1252 code.
struct Cp1252Encoding
{
    QByteArray bytes;
    std::optional<qsizetype> firstUnencodable;
};
Cp1252Encoding toCp1252(QStringView text);
