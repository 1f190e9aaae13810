/*
 * Handles the control bytes the inline feed passes on: line ends, page breaks and dropped bytes.
 * Each finished line is written through the LineWriter, and lines are counted the way the working
 * file's reader will count them.
 */
#include "download/lineassembler.h"

#include "documents/workingfile.h"

namespace {
constexpr quint8 Lf = 10, FormFeedByte = 12, Cr = 13, Si = 15;
constexpr char PageBreakLine[] = { FormFeed };
} // namespace

LineAssembler::LineAssembler(LineWriter &writer)
    : m_writer(writer)
{
}

void LineAssembler::start()
{
    m_lineBuffer.assign("\r\n");
    m_state = State::Plain;
    m_textPending = false;
    m_openingLineEnd = true;
    m_linesWritten = 0;
}

void LineAssembler::feedControl(quint8 byte)
{
    switch (byte) {
    case Lf:
        // The second byte of a CR LF pair only resets the state, so the pair ends one line. LF LF
        // ends two lines, the second one empty.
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
    // A dropped byte still splits a pair: CR, NUL, LF ends two lines.
    default: // dropped
        m_state = State::Plain;
    }
}

void LineAssembler::finish()
{
    // With no bytes at all, the buffer still holds only the opening CR LF and textPending is
    // false, so nothing is written.
    if (m_textPending)
        emitLine();
}

void LineAssembler::emitLine()
{
    m_writer.writeLine(lineBuffer());
    // The first line carries the transfer's CR LF in front: two lines in the file.
    m_linesWritten += m_openingLineEnd ? 2 : 1;
    m_openingLineEnd = false;
    m_lineBuffer.clear();
    m_textPending = false;
}

void LineAssembler::pageBreak()
{
    // The pending line is written even when it is empty. For example, "abc" CR FF writes "abc",
    // then an empty line, then the page-break line.
    emitLine();
    m_writer.writeLine(QByteArrayView(PageBreakLine, 1));
    ++m_linesWritten;
    m_state = State::Plain;
}
