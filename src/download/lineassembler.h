#pragma once
// Turns the bytes the controller sends into the lines of the working file.
//
// CR, LF and the pairs CR LF and LF CR each end one line; FF and SI end the
// pending line (even an empty one) and add a page-break line holding the
// single form feed; 255 and the other bytes below 32 are dropped; everything
// else is text, kept with its value. A transfer starts with CR LF in the line
// buffer, so the first line written begins with an empty line.
#include <QByteArrayView>
#include <string>

class LineWriter;

class LineAssembler
{
public:
    explicit LineAssembler(LineWriter &writer);

    // A new transfer: the line buffer holds CR LF, no line end seen yet.
    void start();
    // Inline: the download feeds every byte on its own, as the line delivers it.
    void feed(quint8 byte)
    {
        if (byte >= 32 && byte != 255) {
            m_lineBuffer.push_back(char(byte));
            m_textPending = true;
            m_state = State::Plain;
        } else {
            feedControl(byte);
        }
    }
    // Writes the last line when no line end has closed it; a line that falls
    // silent mid-line would otherwise be lost.
    void finish();

    // The line being assembled.
    QByteArrayView lineBuffer() const { return QByteArrayView(m_lineBuffer.data(), qsizetype(m_lineBuffer.size())); }
    // The lines written since start(), as the working file's reader will
    // count them: the opening empty line and page-break lines included.
    qint64 linesWritten() const { return m_linesWritten; }

private:
    enum class State { Plain, AfterCr, AfterLf };

    void feedControl(quint8 byte);
    void emitLine();
    void pageBreak();

    LineWriter &m_writer;
    std::string m_lineBuffer; // inline push_back, and clear() keeps the allocation
    State m_state = State::Plain;
    bool m_textPending = false; // bytes arrived since the last line end
    bool m_openingLineEnd = false; // the buffer still starts with the transfer's CR LF
    qint64 m_linesWritten = 0;
};
