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
#include <optional>

class QIODevice;

// The working file's path.
QString WorkingFile();

// Replaces the working file's content by `bytes`; false, with the system's
// reason, when the file cannot be written completely.
bool writeWorkingFile(QByteArrayView bytes, QString *error = nullptr);
// The working file's content; nothing, with the reason, when it cannot be read.
std::optional<QByteArray> readWorkingFile(QString *error = nullptr);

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

// How many lines the line reader finds in the bytes: the figure the archive
// log gives for a download.
qint64 countLines(QByteArrayView bytes);

// A place in a text for messages, counted from 1 as the user counts.
struct TextPosition
{
    qsizetype line = 0;
    qsizetype column = 0;
    friend bool operator==(const TextPosition &, const TextPosition &) = default;
};

// The line and column of the character at `index` of a text whose lines end
// as the line reader sees them (CR LF or a lone CR).
TextPosition textPositionAt(QStringView text, qsizetype index);
