/*
 * Refuses any path that is not a regular file, so that opening never blocks. On Unix, stat() looks
 * at the path before any open(), which keeps a FIFO or device from being opened at all. The
 * descriptor is then opened non-blocking and checked again with fstat(), because the path may have
 * changed between the two looks. Other platforms ask QFileInfo and open by name. Every failure
 * leaves its reason in `error`.
 */
#include "documents/regularfile.h"

#include "i18n/stringtable.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool isRegular(int descriptor)
{
    struct stat status
    {
    };
    return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}
} // namespace

bool openRegularFile(QFile &file, const QString &path, QIODevice::OpenMode mode, QString &error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status
    {
    };
    if (::stat(name.constData(), &status) != 0) {
        error = qt_error_string(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = notARegularFileText();
        return false;
    }
    // O_NONBLOCK: the path may have become a FIFO since it was looked at.
    int descriptor = -1;
    do {
        descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        error = qt_error_string(errno);
        return false;
    }
    // This is the check that counts: it looks at what was actually opened, not at what the name
    // led to earlier.
    if (!isRegular(descriptor)) {
        ::close(descriptor);
        error = notARegularFileText();
        return false;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    // On success the QFile closes the descriptor when it closes (AutoCloseHandle); on failure it
    // is closed here.
    if (!file.open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
        error = file.errorString();
        ::close(descriptor);
        return false;
    }
    return true;
}
#else
// Windows keeps its pipes and devices out of the folders; a name that
// stands for a device (CON, COM1) is no file.
bool openRegularFile(QFile &file, const QString &path, QIODevice::OpenMode mode, QString &error)
{
    const QFileInfo info(path);
    // A path that does not exist passes this check, and file.open() then reports why it cannot be
    // opened.
    if (info.exists() && !info.isFile()) {
        error = notARegularFileText();
        return false;
    }
    file.setFileName(path);
    if (file.open(mode))
        return true;
    error = file.errorString();
    return false;
}
#endif

QString notARegularFileText()
{
    return ResText(1340);
}
