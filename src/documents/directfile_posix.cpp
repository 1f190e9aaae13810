#include "documents/directfile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool isFifo(const QByteArray &name)
{
    struct stat status
    {
    };
    return ::stat(name.constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

int openForWriting(const QByteArray &name, bool wait)
{
    int descriptor = -1;
    do {
        descriptor = ::open(name.constData(), O_WRONLY | O_CLOEXEC | (wait ? 0 : O_NONBLOCK));
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}
} // namespace

bool openDirectly(QFile &file, const QString &path, WhenNoReader whenNoReader, QString &error)
{
    const QByteArray name = QFile::encodeName(path);
    // Without O_NONBLOCK, open() waits for a FIFO's reader (and a terminal
    // line for its carrier); with it, a FIFO without a reader fails at once.
    const bool wait = whenNoReader == WhenNoReader::Wait && isFifo(name);
    const int descriptor = openForWriting(name, wait);
    if (descriptor < 0) {
        error = qt_error_string(errno);
        return false;
    }
    // The writes themselves wait as usual, for a full pipe to be read.
    if (!wait)
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        error = file.errorString();
        ::close(descriptor);
        return false;
    }
    return true;
}

bool isTerminal(int descriptor)
{
    return ::isatty(descriptor) == 1;
}
