#pragma once
// A large protocol as the controller sends it: numbered weld lines of equal
// length, CR LF at each end, Windows-1252 (a degree sign on every line).
#include <QByteArray>

inline QByteArray weldProtocol(int lines, int bytes)
{
    QByteArray text;
    text.reserve(bytes + lines * 2);
    const int perLine = bytes / lines;
    for (int i = 0; i < lines; ++i) {
        QByteArray line = QByteArray::number(i).rightJustified(6, '0')
            + "  Naht 12  I=183.4 A  U=21.7 V  t=1.25 s  \xB0"
              "C 245 ";
        line = line.leftJustified(perLine, '.');
        text += line + "\r\n";
    }
    return text;
}
