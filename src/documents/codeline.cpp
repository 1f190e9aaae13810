#include "documents/codeline.h"

#include <algorithm>
#include <array>

namespace {
// The key as it runs along a line, long enough that most lines need one pass
// and a whole number of key lengths, so that longer lines continue in step.
constexpr qsizetype StreamLength = ScrambleKeyLength * 24;

const std::array<unsigned char, StreamLength> &keyStream()
{
    static const auto stream = [] {
        std::array<unsigned char, StreamLength> keys {};
        for (qsizetype i = 0; i < StreamLength; ++i)
            keys[i] = scrambleKeyAt(i + 1);
        return keys;
    }();
    return stream;
}
} // namespace

void scrambleLine(const char *in, char *out, qsizetype length)
{
    const unsigned char *keys = keyStream().data();
    const auto *from = reinterpret_cast<const unsigned char *>(in);
    auto *to = reinterpret_cast<unsigned char *>(out);
    for (qsizetype done = 0; done < length; done += StreamLength) {
        const qsizetype chunk = std::min(StreamLength, length - done);
        for (qsizetype i = 0; i < chunk; ++i)
            to[done + i] = static_cast<unsigned char>((keys[i] ^ static_cast<unsigned char>(from[done + i] - 32)) + 32);
    }
}

QByteArray CodeLine(const QByteArray &text, qint16 flag)
{
    if (flag == 0 || text.isEmpty())
        return text;
    QByteArray result(text.size(), Qt::Uninitialized);
    scrambleLine(text.constData(), result.data(), text.size());
    return result;
}
