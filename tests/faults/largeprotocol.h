#pragma once
// Large protocols for saves that take long enough to be interrupted: each
// variant differs from the other on every line, in working-file bytes.
#include <QByteArray>

inline constexpr qsizetype LargeProtocolSize = 32 * 1024 * 1024;

inline QByteArray largeProtocol(int variant)
{
    const QByteArray tail = ": Variante " + QByteArray::number(variant)
        + ", 350 \xb0"
          "C, 12 \xb5m, Druck 4,2 bar\r\n";
    QByteArray text;
    text.reserve(LargeProtocolSize + 100);
    for (int line = 1; text.size() < LargeProtocolSize; ++line) {
        text += "Naht ";
        text += QByteArray::number(line);
        text += tail;
    }
    return text;
}
