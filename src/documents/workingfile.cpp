/*
 * The working file is temp.tmp in the application's working folder, written and read whole. A CR
 * LF pair and a lone CR each end a line, while a lone LF does not. textPositionAt(), LineReader
 * and countLines() share that rule, and LineWriter always writes CR LF.
 */
#include "documents/workingfile.h"

#include "base/apppaths.h"
#include "documents/writecompletely.h"

#include <QFile>
#include <QIODevice>

QString WorkingFile()
{
    return AppPaths::workingDir() + QStringLiteral("/temp.tmp");
}

bool writeWorkingFile(QByteArrayView bytes, QString *error)
{
    QFile file(WorkingFile());
    // Unbuffered, so writeCompletely() sees each write's failure at once instead of at closing.
    const bool ok
        = file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) && writeCompletely(file, bytes);
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

std::optional<QByteArray> readWorkingFile(QString *error)
{
    QFile file(WorkingFile());
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll() returns whatever it got; the error tells a failed read from a short file.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

TextPosition textPositionAt(QStringView text, qsizetype index)
{
    TextPosition position { 1, 1 };
    for (qsizetype i = 0; i < index && i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r')) {
            // A CR LF pair split by `index` counts as a line end at the CR alone.
            if (i + 1 < index && text[i + 1] == QLatin1Char('\n'))
                ++i;
            ++position.line;
            position.column = 1;
        } else {
            ++position.column;
        }
    }
    return position;
}

LineWriter::LineWriter(QIODevice &device)
    : m_device(device)
{
}

bool LineWriter::writeLine(QByteArrayView line)
{
    if (m_ok) {
        // After one failed write, m_ok stays false and nothing more is written, so one check at
        // the end covers every line.
        m_ok = m_device.write(line.data(), line.size()) == line.size() && m_device.write("\r\n", 2) == 2;
    }
    return m_ok;
}

LineReader::LineReader(QByteArrayView bytes)
    : m_bytes(bytes)
{
}

QByteArrayView LineReader::readLine()
{
    const qsizetype start = m_position;
    // Only CR ends a line, so a lone LF stays inside the line. A last line without CR is returned
    // up to the end of the bytes.
    qsizetype end = m_bytes.indexOf('\r', start);
    if (end < 0) {
        m_position = m_bytes.size();
        return m_bytes.sliced(start);
    }
    m_position = end + 1;
    // CR LF ends a line once, and a lone CR also ends one.
    if (m_position < m_bytes.size() && m_bytes[m_position] == '\n')
        ++m_position;
    return m_bytes.sliced(start, end - start);
}

qint64 countLines(QByteArrayView bytes)
{
    qint64 lines = 0;
    for (LineReader reader(bytes); !reader.atEnd(); reader.readLine())
        ++lines;
    return lines;
}
