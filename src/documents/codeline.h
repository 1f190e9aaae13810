#pragma once
// The line scrambler of protocol files. Each byte of a line is combined with
// the key character of its position:
//   r = ((k Xor (c - 32)) + 32) modulo 256
// Text position 1 uses key character 2, position 42 key character 1, and so
// on round the key. The same call scrambles and unscrambles: for every byte
// value and every key character, applying it twice gives the byte back.
// Where the result lies in 0..255 without the modulo it is the very code older
// files were written with; the modulo only gives the remaining combinations
// (control characters, and high codes at some positions) a code too.
#include <QByteArray>
#include <QtGlobal>

#include <string_view>

// Our own key: only letters whose combination with any of ÄÖÜäöüß, the
// accented letters of Spanish and Italian, ñÑçÇ, °, µ, ², ³ and ± never gives
// CR, LF or form feed. Of all such letters, h, i, n and o leave the fewest
// other characters at risk: only ¢, £, ¤ and ¥, at some positions.
inline constexpr std::string_view ScrambleKey = "oononihnnnnnhnhhhoiooiionooinhioiihihnnohn";
inline constexpr int ScrambleKeyLength = 42;
static_assert(ScrambleKey.size() == ScrambleKeyLength);

// The key character used at text position `position` (counted from 1).
inline unsigned char scrambleKeyAt(qsizetype position)
{
    return static_cast<unsigned char>(ScrambleKey[position % ScrambleKeyLength]);
}

// The formula for one byte at text position `position` (counted from 1).
inline unsigned char scrambleByte(unsigned char code, qsizetype position)
{
    return static_cast<unsigned char>((scrambleKeyAt(position) ^ static_cast<unsigned char>(code - 32)) + 32);
}

// Scrambles (or unscrambles) the `length` bytes of one line from `in` into
// `out`, positions counted from 1 at `in`. `in` and `out` may be the same.
void scrambleLine(const char *in, char *out, qsizetype length);

// Flag 0 returns the text unchanged; any other flag scrambles (or unscrambles) it.
QByteArray CodeLine(const QByteArray &text, qint16 flag);
