#include "documents/protocolformat.h"

#include "documents/codeline.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr char CR = 13;
constexpr char LF = 10;

// Index of the first byte that a reader would take for a line end or a page
// break, or -1. The loop has no early exit so that it vectorises; it runs
// only over a line just written, which is still in the cache.
qsizetype firstBreakingByte(const char *line, qsizetype length)
{
    bool found = false;
    for (qsizetype i = 0; i < length; ++i)
        found |= line[i] == CR || line[i] == LF || line[i] == FormFeed;
    if (!found)
        return -1;
    for (qsizetype i = 0; i < length; ++i) {
        if (line[i] == CR || line[i] == LF || line[i] == FormFeed)
            return i;
    }
    return -1;
}

// Applies the line rule to every line of `in`; with `check`, stops at the
// first scrambled byte that could not be read back faithfully.
ProtocolEncoding applyLineRule(QByteArrayView in, bool check)
{
    ProtocolEncoding result;
    QByteArray &out = result.bytes;
    // Every line gains at most two bytes; most texts end lines with CR LF
    // already, so this rarely grows.
    out.reserve(in.size() + in.size() / 16 + 2);
    const char *next = in.data();
    const char *const end = next + in.size();
    qsizetype lineNumber = 0;
    while (next < end) {
        ++lineNumber;
        const auto *cr = static_cast<const char *>(std::memchr(next, CR, end - next));
        const char *lineEnd = cr ? cr : end;
        const qsizetype length = lineEnd - next;

        const qsizetype at = out.size();
        if (out.capacity() < at + length + 2)
            out.reserve(std::max(out.capacity() * 3 / 2, at + length + 2));
        out.resize(at + length + 2);
        char *target = out.data() + at;
        if (std::memchr(next, FormFeed, length)) {
            std::memcpy(target, next, length);
        } else {
            scrambleLine(next, target, length);
            if (check) {
                const qsizetype bad = firstBreakingByte(target, length);
                if (bad >= 0) {
                    result.bytes.clear();
                    result.unstorable = TextPosition{lineNumber, bad + 1};
                    return result;
                }
            }
        }
        target[length] = CR;
        target[length + 1] = LF;

        next = lineEnd;
        if (cr) {
            ++next;
            if (next < end && *next == LF)
                ++next;
        }
    }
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

} // namespace ProtocolFormat
