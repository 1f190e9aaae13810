#pragma once
// Turns the bytes the controller sends into the lines of the working file.
//
// CR, LF and the pairs CR LF and LF CR each end one line; FF and SI end the
// pending line (even an empty one) and add a page-break line holding the
// single form feed; 255 and the other bytes below 32 are dropped; everything
// else is text, kept with its value. A transfer starts with CR LF in the line
// buffer, so the first line written begins with an empty line.
#include <QByteArray>
#include <QByteArrayView>

class LineWriter;

class LineAssembler
{
public:
    explicit LineAssembler(LineWriter &writer);

    // A new transfer: the line buffer holds CR LF, no line end seen yet.
    void start();
    void feed(quint8 byte);
    void feed(QByteArrayView bytes);
    // Writes the last line when no line end has closed it; a line that falls
    // silent mid-line would otherwise be lost.
    void finish();

    // The line being assembled.
    const QByteArray &lineBuffer() const { return m_lineBuffer; }

private:
    enum class State { Plain, AfterCr, AfterLf };

    void emitLine();
    void pageBreak();
    void append(const char *bytes, qsizetype count);

    LineWriter &m_writer;
    QByteArray m_lineBuffer;
    State m_state = State::Plain;
    bool m_textPending = false; // bytes arrived since the last line end
};
