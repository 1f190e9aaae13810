#include "documents/protocolformat.h"

#include "documents/codeline.h"

#include <QVarLengthArray>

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
} // namespace

namespace ProtocolFormat {

// Every line ends in CR LF, whether it ended so in the input, with a lone CR,
// or not at all.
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

LineRuleOutcome applyLineRule(QByteArrayView in, char *out, bool check)
{
    LineRuleOutcome outcome;
    char *target = out;
    const char *next = in.data();
    const char *const end = next + in.size();
    while (next < end) {
        ++outcome.lines;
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
                    outcome.unstorable = TextPosition { outcome.lines, bad + 1 };
                    return outcome;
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
    outcome.written = target - out;
    return outcome;
}

ProtocolEncoding encode(QByteArrayView text)
{
    ProtocolEncoding result;
    result.bytes = QByteArray(convertedSize(text), Qt::Uninitialized);
    const LineRuleOutcome outcome = applyLineRule(text, result.bytes.data(), true);
    if (outcome.unstorable) {
        result.bytes.clear();
        result.unstorable = outcome.unstorable;
    }
    return result;
}

QByteArray decode(QByteArrayView stored)
{
    QByteArray bytes(convertedSize(stored), Qt::Uninitialized);
    applyLineRule(stored, bytes.data(), false);
    return bytes;
}

bool looksForeign(QByteArrayView stored)
{
    // Each line is unscrambled into a buffer and then scanned without an
    // early exit, so that both loops vectorise: the companion looks at a
    // whole file this way before it converts it.
    QVarLengthArray<unsigned char, 1024> plain;
    LineReader reader(stored);
    while (!reader.atEnd()) {
        const QByteArrayView line = reader.readLine();
        if (isPageBreakLine(line))
            continue;
        plain.resize(line.size());
        scrambleLine(line.data(), reinterpret_cast<char *>(plain.data()), line.size());
        const auto *bytes = reinterpret_cast<const unsigned char *>(line.data());
        unsigned found = 0;
        for (qsizetype i = 0; i < line.size(); ++i)
            found |= unsigned(bytes[i] == LF) | (unsigned(plain[i] < 32) & unsigned(plain[i] != '\t'));
        if (found)
            return true;
    }
    return false;
}

} // namespace ProtocolFormat
