#pragma once
// The protocol file (".qvl"), byte for byte: the lines of the text, as the
// working file's line reader finds them, each followed by CR LF and nothing
// else. A line holding a form feed is stored as it is; every other line is
// stored as CodeLine(line, -1), which has as many bytes. A protocol without
// lines is an empty file. Since CodeLine undoes itself, reading is the same
// rule the other way round.
#include "documents/workingfile.h"

#include <QByteArray>
#include <optional>

struct ProtocolEncoding
{
    QByteArray bytes;
    // The first character whose scrambled form would be read back as a line
    // end or a page break; the bytes are empty then.
    std::optional<TextPosition> unstorable;
};

struct LineRuleOutcome
{
    qsizetype lines = 0; // lines converted, including the unstorable one
    qsizetype written = 0; // bytes put out
    std::optional<TextPosition> unstorable; // counted from the first line given
    bool foreign = false; // a line as looksForeign() finds one
};

// What applyLineRule() looks for while it converts.
enum class LineCheck {
    None,
    Storable, // encoding: a scrambled byte that would not read back as itself
    Foreign, // decoding: a line as looksForeign() finds one
};

namespace ProtocolFormat {
// Plain text (working-file bytes) to the bytes of a protocol file.
ProtocolEncoding encode(QByteArrayView text);
// The bytes of a protocol file to plain text; every byte has a plain form.
QByteArray decode(QByteArrayView stored);

// The pieces behind both, for converting a text in parts that end at line
// ends. The size of the converted form of `in`:
qsizetype convertedSize(QByteArrayView in);
// Converts `in` into `out`, which holds at least convertedSize(in) bytes
// (2 * in.size() + 2 always suffice); stops at the first line that fails
// the check.
LineRuleOutcome applyLineRule(QByteArrayView in, char *out, LineCheck check);
inline LineRuleOutcome applyLineRule(QByteArrayView in, char *out, bool check)
{
    return applyLineRule(in, out, check ? LineCheck::Storable : LineCheck::None);
}
// True when the bytes cannot have been written as a protocol file: outside
// page-break lines, a stored line holds a line feed, or its plain text a
// control character other than a tab. Pictures, text files and damaged
// protocols do; what the program saves (and what the download gives) never.
bool looksForeign(QByteArrayView stored);

// How a file's characters read, outside page-break lines and line ends: the
// share of those that plain text hardly ever holds (control characters other
// than the tab, and the rarer signs of codes 128 to 159), as the bytes are and
// as Open would decode them. A UTF-8 sequence counts as one ordinary
// character, so text files written in UTF-8 read as text too.
struct PlainTextScore
{
    double asStored = 0;
    double decoded = 0;
    qsizetype characters = 0; // measured, as stored
};
PlainTextScore plainTextScore(QByteArrayView stored);
// True when the bytes read as plain text and their decoded form reads much
// worse: a text file, such as a decoded protocol, and not a protocol file.
// Scrambling turns spaces, digits and punctuation into rare signs, so a
// protocol file reads badly as it is and well decoded; a text file the other
// way round.
bool looksLikePlainText(QByteArrayView stored);
} // namespace ProtocolFormat
