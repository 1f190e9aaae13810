#include "documents/workingfile.h"

#include "app/apppaths.h"

#include <QIODevice>

QString WorkingFile()
{
    return AppPaths::workingDir() + QStringLiteral("/temp.tmp");
}

LineWriter::LineWriter(QIODevice &device)
    : m_device(device)
{
}

bool LineWriter::writeLine(QByteArrayView line)
{
    if (m_ok) {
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
    qsizetype end = m_bytes.indexOf('\r', start);
    if (end < 0) {
        m_position = m_bytes.size();
        return m_bytes.sliced(start);
    }
    m_position = end + 1;
    if (m_position < m_bytes.size() && m_bytes[m_position] == '\n')
        ++m_position;
    return m_bytes.sliced(start, end - start);
}
