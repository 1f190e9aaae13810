#include "documents/targetfile.h"

#include "documents/writecompletely.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// /dev/stdout and its kin name a descriptor this process already has open;
// when it is a regular file, a replacement would not reach the descriptor.
bool namesOpenDescriptor(const QString &path)
{
    QString link = path;
    for (int step = 0; step < 8 && !link.isEmpty(); ++step) {
        if (link.startsWith(QLatin1String("/proc/")) && link.contains(QLatin1String("/fd/")))
            return true;
        if (link.startsWith(QLatin1String("/dev/fd/")))
            return true;
        link = QFileInfo(link).symLinkTarget();
    }
    return false;
}
} // namespace

TargetFile::TargetFile(const QString &path)
    : m_path(path)
{
}

TargetFile::~TargetFile() = default;

bool TargetFile::isWrittenDirectly(const QString &path)
{
    const QFileInfo target(path); // follows symbolic links
    return (target.exists() && !target.isFile() && !target.isDir()) || namesOpenDescriptor(path);
}

bool TargetFile::open()
{
    if (isWrittenDirectly(m_path)) {
        m_direct = std::make_unique<QFile>(m_path);
        return m_direct->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    // Unbuffered: through Qt's buffer, QSaveFile would commit even when the
    // last bytes could not be written on closing (a full disk).
    m_replacing = std::make_unique<QSaveFile>(m_path);
    return m_replacing->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool TargetFile::write(QByteArrayView bytes)
{
    return writeCompletely(device(), bytes);
}

bool TargetFile::commit()
{
    if (m_replacing)
        return m_replacing->commit();
    m_direct->close();
    return m_direct->error() == QFileDevice::NoError;
}

void TargetFile::cancel()
{
    if (m_replacing)
        m_replacing->cancelWriting();
    else
        m_direct->close();
}

QString TargetFile::errorString() const
{
    return m_replacing ? m_replacing->errorString() : m_direct->errorString();
}

QFileDevice &TargetFile::device()
{
    if (m_replacing)
        return *m_replacing;
    return *m_direct;
}
