/*
 * A target is written in one of three ways, chosen in open(). A descriptor the process already
 * holds is wrapped without being opened or closed. A path that exists and is neither a file nor a
 * folder, or that leads to any process's descriptor, is opened through openDirectly(). Anything
 * else goes through QSaveFile, which writes a temporary file and replaces the target only on
 * commit(). open() sets one of m_direct and m_replacing, and write(), commit(), cancel(),
 * errorString() and device() act on whichever is set, so they need open() first.
 */
#include "documents/targetfile.h"

#include "documents/writecompletely.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>

namespace {
// Bounds link following, so that a loop of symbolic links ends after eight steps.
constexpr int MaxLinks = 8;

// /proc/PID/fd/N and /dev/fd/N name descriptors; a replacement would not
// reach the file behind them.
bool namesDescriptorOfAnyProcess(const QString &path)
{
    QString link = path;
    for (int step = 0; step < MaxLinks && !link.isEmpty(); ++step) {
        if (link.startsWith(QLatin1String("/proc/")) && link.contains(QLatin1String("/fd/")))
            return true;
        if (link.startsWith(QLatin1String("/dev/fd/")))
            return true;
        // symLinkTarget() is empty for a path that is no link, which ends the loop.
        link = QFileInfo(link).symLinkTarget();
    }
    return false;
}

// The number N of /dev/fd/N or /proc/self/fd/N (or /proc/<this process>/fd/N).
std::optional<int> ownDescriptorIn(const QString &path)
{
    // captured(1) is empty for /dev/fd/N. "self" and "thread-self" are this process, and digits
    // must equal its pid: /proc/self/fd/3 gives 3, while /proc/1234/fd/1 gives nothing unless this
    // process is 1234.
    static const QRegularExpression pattern(QStringLiteral("^/(?:dev/fd|proc/(self|thread-self|\\d+)/fd)/(\\d+)$"));
    // cleanPath lets "/dev//fd/./2" match as "/dev/fd/2".
    const QRegularExpressionMatch match = pattern.match(QDir::cleanPath(path));
    if (!match.hasMatch())
        return std::nullopt;
    const QString process = match.captured(1);
    if (!process.isEmpty() && process.at(0).isDigit() && process.toLongLong() != QCoreApplication::applicationPid())
        return std::nullopt;
    bool ok = false;
    const int descriptor = match.captured(2).toInt(&ok);
    return ok ? std::optional(descriptor) : std::nullopt;
}
} // namespace

TargetFile::TargetFile(const QString &path, WhenNoReader whenNoReader)
    : m_path(path)
    , m_whenNoReader(whenNoReader)
{
}

TargetFile::~TargetFile() = default;

std::optional<int> TargetFile::descriptorNamedBy(const QString &path)
{
    if (path == QLatin1String("-"))
        return fileno(stdout);
    // /dev/stdout leads to /proc/self/fd/1, which leads to the file itself.
    QString link = path;
    for (int step = 0; step < MaxLinks && !link.isEmpty(); ++step) {
        if (const std::optional<int> descriptor = ownDescriptorIn(link))
            return descriptor;
        link = QFileInfo(link).symLinkTarget();
    }
    return std::nullopt;
}

bool TargetFile::isWrittenDirectly(const QString &path)
{
    if (descriptorNamedBy(path))
        return true;
    const QFileInfo target(path); // follows symbolic links
    // Something that exists and is neither a file nor a folder is a device, FIFO or socket, which
    // must be written in place.
    return (target.exists() && !target.isFile() && !target.isDir()) || namesDescriptorOfAnyProcess(path);
}

std::optional<FileIdentity> TargetFile::identity() const
{
    if (const std::optional<int> descriptor = descriptorNamedBy(m_path))
        return FileIdentity::ofDescriptor(*descriptor);
    return FileIdentity::ofPath(m_path);
}

bool TargetFile::open()
{
    m_openError.clear();
    if (const std::optional<int> descriptor = descriptorNamedBy(m_path)) {
        m_direct = std::make_unique<QFile>();
        // DontCloseHandle: the descriptor belongs to the process, and closing this QFile leaves it
        // open, so stdout stays usable.
        return m_direct->open(*descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
    }
    if (isWrittenDirectly(m_path)) {
        m_direct = std::make_unique<QFile>();
        // openDirectly() puts its reason into m_openError, which errorString() prefers over the
        // QFile's.
        return openDirectly(*m_direct, m_path, m_whenNoReader, m_openError);
    }
    // Unbuffered: through Qt's buffer, QSaveFile would commit even when the
    // last bytes could not be written on closing (a full disk).
    m_replacing = std::make_unique<QSaveFile>(m_path);
    return m_replacing->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool TargetFile::isTerminal() const
{
    // Only a direct target can be a terminal; a replaced file never is.
    return m_direct && m_direct->isOpen() && ::isTerminal(m_direct->handle());
}

bool TargetFile::write(QByteArrayView bytes)
{
    return writeCompletely(device(), bytes);
}

bool TargetFile::commit()
{
    if (m_replacing)
        return m_replacing->commit();
    // A direct target has nothing to rename; it succeeds when closing leaves no recorded error.
    m_direct->close();
    return m_direct->error() == QFileDevice::NoError;
}

void TargetFile::cancel()
{
    // After cancelWriting(), the QSaveFile never replaces the target.
    if (m_replacing)
        m_replacing->cancelWriting();
    else if (m_direct)
        m_direct->close();
}

QString TargetFile::errorString() const
{
    if (!m_openError.isEmpty())
        return m_openError;
    return m_replacing ? m_replacing->errorString() : m_direct->errorString();
}

QFileDevice &TargetFile::device()
{
    if (m_replacing)
        return *m_replacing;
    return *m_direct;
}
