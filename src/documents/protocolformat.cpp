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

// Whether a stored line that is no page break holds a line feed, or its plain
// text a control character other than the tab. No early exit: it vectorises.
bool isForeignLine(const char *storedLine, const char *plainLine, qsizetype length)
{
    const auto *stored = reinterpret_cast<const unsigned char *>(storedLine);
    const auto *plain = reinterpret_cast<const unsigned char *>(plainLine);
    unsigned found = 0;
    for (qsizetype i = 0; i < length; ++i)
        found |= unsigned(stored[i] == LF) | (unsigned(plain[i] < 32) & unsigned(plain[i] != '\t'));
    return found != 0;
}

// The characters that plain text hardly ever holds: control characters other
// than the tab, DEL, and the codes 128 to 159 apart from the euro sign, the
// quotation marks, the dashes and the ellipsis. Scrambling turns every space,
// most digits and most punctuation into these.
bool isRareInText(unsigned char byte)
{
    switch (byte) {
    case 0x80: // euro sign
    case 0x84: // low double quotation mark
    case 0x85: // ellipsis
    case 0x91: // single and double quotation marks
    case 0x92:
    case 0x93:
    case 0x94:
    case 0x96: // en and em dash
    case 0x97:
        return false;
    default:
        return (byte < 32 && byte != '\t') || (byte >= 0x7f && byte <= 0x9f);
    }
}

// The length of the UTF-8 sequence that a lead byte starts, or 0.
qsizetype utf8Length(unsigned char lead)
{
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
        return 3;
    if (lead >= 0xf0 && lead <= 0xf4)
        return 4;
    return 0;
}

// The length of a well-formed UTF-8 sequence of two to four bytes at `at`, or 0.
qsizetype utf8SequenceAt(QByteArrayView bytes, qsizetype at)
{
    const qsizetype length = utf8Length(static_cast<unsigned char>(bytes[at]));
    if (length == 0 || at + length > bytes.size())
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(bytes[at + i]) & 0xc0) != 0x80)
            return 0;
    }
    return length;
}

struct Tally
{
    qsizetype characters = 0;
    qsizetype rare = 0;

    void add(QByteArrayView line, bool skipLineFeeds)
    {
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto byte = static_cast<unsigned char>(line[i]);
            if (skipLineFeeds && byte == LF)
                continue; // a text file's line end
            ++characters;
            if (byte < 0x80) { // the common case, as isRareInText() has it
                rare += (byte < 32 && byte != '\t') || byte == 0x7f ? 1 : 0;
                continue;
            }
            if (const qsizetype sequence = utf8SequenceAt(line, i))
                i += sequence - 1;
            else
                rare += isRareInText(static_cast<unsigned char>(line[i])) ? 1 : 0;
        }
    }
    double share() const { return characters ? double(rare) / double(characters) : 0.0; }
};

// A text file may hold a few rare signs; a protocol file as it is holds them
// in a quarter or more of its characters, and so does a text file decoded.
// Measured over generated protocols (tst_protocolformat).
constexpr double MostRareInText = 0.05;
constexpr double MuchWorse = 0.10;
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

LineRuleOutcome applyLineRule(QByteArrayView in, char *out, LineCheck check)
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
            if (check == LineCheck::Storable) {
                const qsizetype bad = firstBreakingByte(target, length);
                if (bad >= 0) {
                    outcome.unstorable = TextPosition { outcome.lines, bad + 1 };
                    return outcome;
                }
            } else if (check == LineCheck::Foreign && isForeignLine(next, target, length)) {
                outcome.foreign = true;
                return outcome;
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
    const LineRuleOutcome outcome = applyLineRule(text, result.bytes.data(), LineCheck::Storable);
    if (outcome.unstorable) {
        result.bytes.clear();
        result.unstorable = outcome.unstorable;
    }
    return result;
}

QByteArray decode(QByteArrayView stored)
{
    QByteArray bytes(convertedSize(stored), Qt::Uninitialized);
    applyLineRule(stored, bytes.data(), LineCheck::None);
    return bytes;
}

bool looksForeign(QByteArrayView stored)
{
    // Each line is unscrambled into a buffer and then scanned without an
    // early exit, so that both loops vectorise: the companion looks at a
    // whole file this way before it converts it.
    QVarLengthArray<char, 1024> plain;
    LineReader reader(stored);
    while (!reader.atEnd()) {
        const QByteArrayView line = reader.readLine();
        if (isPageBreakLine(line))
            continue;
        plain.resize(line.size());
        scrambleLine(line.data(), plain.data(), line.size());
        if (isForeignLine(line.data(), plain.data(), line.size()))
            return true;
    }
    return false;
}

PlainTextScore plainTextScore(QByteArrayView stored)
{
    Tally asStored, decoded;
    QByteArray plain;
    LineReader reader(stored);
    while (!reader.atEnd()) {
        const QByteArrayView line = reader.readLine();
        if (isPageBreakLine(line))
            continue; // stored as they are: they read the same either way
        asStored.add(line, true);
        plain.resize(line.size());
        scrambleLine(line.data(), plain.data(), line.size());
        decoded.add(plain, false);
    }
    return { asStored.share(), decoded.share(), asStored.characters };
}

bool looksLikePlainText(QByteArrayView stored)
{
    const PlainTextScore score = plainTextScore(stored);
    return score.characters > 0 && score.asStored <= MostRareInText && score.decoded >= score.asStored + MuchWorse;
}

} // namespace ProtocolFormat
