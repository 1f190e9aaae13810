#include "station/durablelinefile.h"

#include "documents/writecompletely.h"

#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

bool syncToDisk(QFile &file)
{
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#else
    return ::fdatasync(file.handle()) == 0;
#endif
}

bool syncFolder(const QString &folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder); // NTFS keeps its directory entries with the file's own flush
    return true;
#else
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
#endif
}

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
    return writeLine() ? size : -1;
}

bool DurableLineFile::create()
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        setErrorString(m_file.errorString());
        return false;
    }
    m_line.prepend(m_header);
    // The new name must survive a power cut as well as the lines.
    syncFolder(QFileInfo(m_file.fileName()).absolutePath());
    return true;
}

bool DurableLineFile::writeLine()
{
    if (!m_file.isOpen() && !create())
        return false;
    const bool written = writeCompletely(m_file, m_line) && syncToDisk(m_file);
    m_line.clear();
    if (!written)
        setErrorString(m_file.errorString());
    return written;
}
