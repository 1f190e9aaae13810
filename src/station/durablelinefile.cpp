#include "station/durablelinefile.h"

#include "documents/disksync.h"
#include "documents/writecompletely.h"

#include <QFileInfo>

DurableLineFile::DurableLineFile(const QString &path, const QByteArray &header)
    : m_file(path)
    , m_header(header)
{
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

DurableLineFile::~DurableLineFile()
{
    m_file.close();
}

void DurableLineFile::close()
{
    m_file.close();
    QIODevice::close();
}

qint64 DurableLineFile::readData(char *, qint64)
{
    return -1;
}

qint64 DurableLineFile::writeData(const char *data, qint64 size)
{
    m_line.append(data, size);
    // Lines hold neither CR nor LF: a CR LF at the end closes one.
    if (!m_line.endsWith("\r\n"))
        return size;
    m_text += m_line;
    m_line.clear();
    // A disk that refused is asked again only after a while: each try
    // writes all that it lacks.
    if (!m_sinceRefused.isValid() || m_sinceRefused.hasExpired(RetryMs))
        writeHeldBack();
    return size;
}

bool DurableLineFile::create()
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        m_failure = m_file.errorString();
        return false;
    }
    m_created = true;
    // The new name must survive a power cut as well as the lines.
    syncFolder(QFileInfo(m_file.fileName()).absolutePath());
    return true;
}

bool DurableLineFile::writeHeldBack()
{
    if (!holdsBack())
        return true;
    if (!m_file.isOpen() && !create()) {
        m_sinceRefused.start();
        return false;
    }
    const QByteArray lines = m_text.sliced(m_written);
    const QByteArray bytes = m_fileSize == 0 ? m_header + lines : lines;
    if (writeCompletely(m_file, bytes) && syncToDisk(m_file)) {
        m_fileSize += bytes.size();
        m_written = m_text.size();
        m_sinceRefused.invalidate();
        return true;
    }
    m_failure = m_file.errorString();
    m_file.resize(m_fileSize); // whole lines only, for a run after this one
    m_sinceRefused.start();
    return false;
}
