#pragma once
// Files that are not regular files, made in a test's own directory: a
// character device node (root only) and a FIFO with a reader on its far end.
#include <QByteArray>
#include <QProcess>
#include <QString>

#include <sys/stat.h>
#include <sys/sysmacros.h>

// A node for the null device under another name, so that the real /dev/null
// is never at stake; empty when this process may not make one.
inline QString makeNullDeviceNode(const QString &path)
{
    return ::mknod(path.toLocal8Bit().constData(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? path : QString();
}

inline bool makeFifo(const QString &path)
{
    return ::mkfifo(path.toLocal8Bit().constData(), 0600) == 0;
}

// What kind of file `path` names, without following a symbolic link.
inline mode_t fileTypeOf(const QString &path)
{
    struct stat status
    {
    };
    return ::lstat(path.toLocal8Bit().constData(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}

// Reads a FIFO to its end in another process, as a program on the far end
// of a pipe would.
class FifoReader
{
public:
    explicit FifoReader(const QString &path)
    {
        m_cat.start(QStringLiteral("cat"), { path });
        m_cat.waitForStarted();
    }
    ~FifoReader()
    {
        if (m_cat.state() != QProcess::NotRunning) {
            m_cat.kill();
            m_cat.waitForFinished();
        }
    }
    // Everything read, once the writer has closed; "<no end>" when it never did.
    QByteArray received()
    {
        if (!m_cat.waitForFinished(10000))
            return QByteArrayLiteral("<no end>");
        return m_cat.readAllStandardOutput();
    }

private:
    QProcess m_cat;
};
