#include "documents/protocolformat.h"

#include "documents/codeline.h"

#include <cstring>

namespace {
constexpr char CR = 13;
constexpr char LF = 10;

// Index of the first byte that a reader would take for a line end or a page
// break, or -1. The loop has no early exit so that it vectorises; it runs
// only over a line just written, which is still in the cache.
qsizetype firstBreakingByte(const char *line, qsizetype length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(line);
    unsigned found = 0;
    for (qsizetype i = 0; i < length; ++i)
        found |= unsigned(bytes[i] == CR) | unsigned(bytes[i] == LF) | unsigned(bytes[i] == FormFeed);
    if (!found)
        return -1;
    for (qsizetype i = 0; i < length; ++i) {
        if (bytes[i] == CR || bytes[i] == LF || bytes[i] == FormFeed)
            return i;
    }
    return -1;
}

// The size of the result: every line ends in CR LF, whether it ended so in
// the input, with a lone CR, or not at all.
qsizetype convertedSize(QByteArrayView in)
{
    const char *next = in.data();
    const char *const end = next + in.size();
    qsizetype size = in.size();
    while (const auto *cr = static_cast<const char *>(next < end ? std::memchr(next, CR, end - next) : nullptr)) {
        next = cr + 1;
        if (next < end && *next == LF)
            ++next;
        else
            ++size;
    }
    if (next < end)
        size += 2;
    return size;
}

// Applies the line rule to every line of `in`; with `check`, stops at the
// first scrambled byte that could not be read back faithfully.
ProtocolEncoding applyLineRule(QByteArrayView in, bool check)
{
    ProtocolEncoding result;
    result.bytes = QByteArray(convertedSize(in), Qt::Uninitialized);
    char *target = result.bytes.data();
    const char *next = in.data();
    const char *const end = next + in.size();
    qsizetype lineNumber = 0;
    while (next < end) {
        ++lineNumber;
        const auto *cr = static_cast<const char *>(std::memchr(next, CR, end - next));
        const char *lineEnd = cr ? cr : end;
        const qsizetype length = lineEnd - next;

        if (std::memchr(next, FormFeed, length)) {
            std::memcpy(target, next, length);
        } else {
            scrambleLine(next, target, length);
            if (check) {
                const qsizetype bad = firstBreakingByte(target, length);
                if (bad >= 0) {
                    result.bytes.clear();
                    result.unstorable = TextPosition { lineNumber, bad + 1 };
                    return result;
                }
            }
        }
        target[length] = CR;
        target[length + 1] = LF;
        target += length + 2;

        next = lineEnd;
        if (cr) {
            ++next;
            if (next < end && *next == LF)
                ++next;
        }
    }
    Q_ASSERT(target == result.bytes.data() + result.bytes.size());
    return result;
}
} // namespace

namespace ProtocolFormat {

ProtocolEncoding encode(QByteArrayView text)
{
    return applyLineRule(text, true);
}

QByteArray decode(QByteArrayView stored)
{
    return applyLineRule(stored, false).bytes;
}

bool looksForeign(QByteArrayView stored)
{
    LineReader reader(stored);
    while (!reader.atEnd()) {
        const QByteArrayView line = reader.readLine();
        if (isPageBreakLine(line))
            continue;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto byte = static_cast<unsigned char>(line[i]);
            const unsigned char plain = scrambleByte(byte, i + 1);
            if (byte == LF || (plain < 32 && plain != '\t'))
                return true;
        }
    }
    return false;
}

} // namespace ProtocolFormat
