#pragma once
// Converts a whole file into a protocol file or back, block by block:
//   read a block -> cut after its last complete line -> line rule -> write
// The rest of the block waits for the next one, so a line may span blocks.
// Memory stays the same whatever the file's size; only a single line longer
// than a block is held whole. The bytes are those of ProtocolFormat.
#include "documents/workingfile.h"

#include <QString>
#include <memory>

class QFileDevice;
class QIODevice;

class ProtocolConverter
{
public:
    enum class Direction { Encode, Decode };
    struct Outcome
    {
        // Foreign: decoding, with refuseForeign(), met a line that
        // ProtocolFormat::looksForeign() would find.
        enum class Status { Done, ReadFailed, WriteFailed, Unstorable, Foreign };
        Status status = Status::Done;
        QString reason; // the system's words for a failed read or write
        TextPosition position; // for Unstorable
        bool ok() const { return status == Status::Done; }
    };

    static constexpr qsizetype DefaultBlockSize = 1 << 20;

    explicit ProtocolConverter(Direction direction, qsizetype blockSize = DefaultBlockSize);
    ~ProtocolConverter();

    // Decoding stops at a line that no protocol file holds. Looking while
    // converting costs no pass of its own over the file; the caller drops
    // what was written.
    void refuseForeign() { m_refuseForeign = true; }

    // Reads `in` to its end and writes the converted bytes to `out`, which
    // should be opened Unbuffered (see writeCompletely). After a failure,
    // `out` may hold a part of the result.
    Outcome convert(QIODevice &in, QFileDevice &out);

private:
    // Where the complete lines among the first `size` buffered bytes end;
    // the first `held` of them were held back from the block before.
    qsizetype completeLinesEnd(qsizetype size, qsizetype held, bool atEnd) const;
    // Makes room for `size` bytes to convert.
    void reserve(qsizetype size);

    Direction m_direction;
    bool m_refuseForeign = false;
    qsizetype m_blockSize;
    qsizetype m_capacity = 0;
    std::unique_ptr<char[]> m_in;
    std::unique_ptr<char[]> m_out;
};
