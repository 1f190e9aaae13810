#include "download/lineassembler.h"

#include "documents/workingfile.h"

namespace {
constexpr quint8 Lf = 10, FormFeedByte = 12, Cr = 13, Si = 15;
constexpr char PageBreakLine[] = {FormFeed};

bool isText(quint8 byte)
{
    return byte >= 32 && byte != 255;
}
} // namespace

LineAssembler::LineAssembler(LineWriter &writer)
    : m_writer(writer)
{
}

void LineAssembler::start()
{
    m_lineBuffer = QByteArrayLiteral("\r\n");
    m_state = State::Plain;
    m_textPending = false;
}

void LineAssembler::feed(quint8 byte)
{
    switch (byte) {
    case Lf:
        if (m_state == State::AfterCr) {
            m_state = State::Plain;
        } else {
            emitLine();
            m_state = State::AfterLf;
        }
        return;
    case Cr:
        if (m_state == State::AfterLf) {
            m_state = State::Plain;
        } else {
            emitLine();
            m_state = State::AfterCr;
        }
        return;
    case FormFeedByte:
    case Si:
        pageBreak();
        return;
    default:
        if (isText(byte)) {
            const char text = char(byte);
            append(&text, 1);
        }
        m_state = State::Plain;
    }
}

void LineAssembler::feed(QByteArrayView bytes)
{
    const char *next = bytes.data();
    const char *const end = next + bytes.size();
    while (next < end) {
        // Runs of text go into the buffer in one piece.
        const char *const run = next;
        while (next < end && isText(quint8(*next)))
            ++next;
        if (next != run)
            append(run, next - run);
        if (next < end)
            feed(quint8(*next++));
    }
}

void LineAssembler::finish()
{
    if (m_textPending)
        emitLine();
}

void LineAssembler::emitLine()
{
    m_writer.writeLine(m_lineBuffer);
    m_lineBuffer.clear();
    m_textPending = false;
}

void LineAssembler::pageBreak()
{
    emitLine();
    m_writer.writeLine(QByteArrayView(PageBreakLine, 1));
    m_state = State::Plain;
}

void LineAssembler::append(const char *bytes, qsizetype count)
{
    m_lineBuffer.append(bytes, count);
    m_textPending = true;
    m_state = State::Plain;
}
