#include "documents/protocolconverter.h"

#include "documents/protocolformat.h"
#include "documents/writecompletely.h"

#include <QFileDevice>

#include <algorithm>
#include <cstring>

namespace {
constexpr char CR = 13;
constexpr char LF = 10;

// The last CR among the bytes from `from` up to `to`, or -1; it is mostly
// near the end.
qsizetype lastCr(const char *bytes, qsizetype from, qsizetype to)
{
    qsizetype i = to - 1;
    while (i >= from && bytes[i] != CR)
        --i;
    return i >= from ? i : -1;
}
} // namespace

ProtocolConverter::ProtocolConverter(Direction direction, qsizetype blockSize)
    : m_direction(direction)
    , m_blockSize(blockSize)
{
}

ProtocolConverter::~ProtocolConverter() = default;

void ProtocolConverter::reserve(qsizetype size)
{
    if (size <= m_capacity)
        return;
    auto in = std::make_unique_for_overwrite<char[]>(size);
    if (m_in)
        std::memcpy(in.get(), m_in.get(), m_capacity); // the bytes held back
    m_in = std::move(in);
    // Every line grows by at most two bytes (CR LF after a last line), so
    // twice the input plus two always holds the result.
    m_out = std::make_unique_for_overwrite<char[]>(2 * size + 2);
    m_capacity = size;
}

qsizetype ProtocolConverter::completeLinesEnd(qsizetype size, qsizetype held, bool atEnd) const
{
    if (atEnd)
        return size;
    // The bytes held back hold no CR but perhaps their last one, so only
    // the new ones need looking at.
    const char *bytes = m_in.get();
    const qsizetype from = std::max<qsizetype>(held - 1, 0);
    qsizetype cr = lastCr(bytes, from, size);
    // An LF may still follow a CR at the very end: that line waits.
    if (cr == size - 1)
        cr = lastCr(bytes, from, cr);
    if (cr < 0)
        return 0;
    return bytes[cr + 1] == LF ? cr + 2 : cr + 1;
}

ProtocolConverter::Outcome ProtocolConverter::convert(QIODevice &in, QFileDevice &out)
{
    using Status = Outcome::Status;
    const LineCheck check = m_direction == Direction::Encode ? LineCheck::Storable
        : m_refuseForeign                                    ? LineCheck::Foreign
                                                             : LineCheck::None;
    reserve(m_blockSize);
    qsizetype held = 0; // bytes of lines not yet complete, at the buffer's start
    qsizetype linesBefore = 0;
    bool atEnd = false;
    while (!atEnd) {
        if (m_capacity - held < m_blockSize)
            reserve(std::max(held + m_blockSize, 2 * m_capacity)); // one line longer than a block
        const qint64 read = in.read(m_in.get() + held, m_blockSize);
        if (read < 0)
            return { Status::ReadFailed, in.errorString(), {} };
        atEnd = read == 0;
        const qsizetype size = held + read;
        const qsizetype lines = completeLinesEnd(size, held, atEnd);

        const LineRuleOutcome done
            = ProtocolFormat::applyLineRule(QByteArrayView(m_in.get(), lines), m_out.get(), check);
        if (done.unstorable)
            return { Status::Unstorable, {}, { linesBefore + done.unstorable->line, done.unstorable->column } };
        if (done.foreign)
            return { Status::Foreign, {}, {} };
        linesBefore += done.lines;
        if (!writeCompletely(out, QByteArrayView(m_out.get(), done.written)))
            return { Status::WriteFailed, out.errorString(), {} };

        held = size - lines;
        std::memmove(m_in.get(), m_in.get() + lines, held);
    }
    return {};
}
