#pragma once
// The working file "temp.tmp", through which every text travels between the
// view, the serial line, protocol files and the printer, and the line rules
// that it shares with protocol files:
//   write line = the bytes, then CR LF;
//   read line  = the bytes up to the next CR or the end; an LF right after the
//                CR belongs to the line end; a last line without CR LF is
//                still a line, and a file ending in CR LF gives no empty line
//                after its last one.
#include <QByteArray>
#include <QString>

class QIODevice;

// The working file's path.
QString WorkingFile();

inline constexpr char FormFeed = 12;
// A line holding a form feed anywhere is a page-break line.
inline bool isPageBreakLine(QByteArrayView line)
{
    return line.contains(FormFeed);
}

class LineWriter
{
public:
    explicit LineWriter(QIODevice &device);
    // False once the device refused a write.
    bool writeLine(QByteArrayView line);
    bool ok() const { return m_ok; }

private:
    QIODevice &m_device;
    bool m_ok = true;
};

// Splits bytes already in memory into lines by the read rule.
class LineReader
{
public:
    explicit LineReader(QByteArrayView bytes);
    bool atEnd() const { return m_position >= m_bytes.size(); }
    QByteArrayView readLine();

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};
