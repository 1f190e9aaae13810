#pragma once
// The file a result is saved into. A regular file, new or old, is written
// under a temporary name and takes the place of the old one only once it is
// complete, so a failure leaves the old file as it was. Anything else that
// exists under the name (a device, a FIFO) is written directly: putting a
// regular file in its place would break it, and its reader would never get
// the bytes. A symbolic link stays; its target is replaced.
// "-", /dev/stdout, /dev/fd/N and /proc/self/fd/N name a descriptor the
// process was given: it is written as it is, at its position and in its
// append mode, never opened anew or truncated.
#include "documents/directfile.h"
#include "documents/fileidentity.h"

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <optional>

class QFile;
class QFileDevice;
class QSaveFile;

class TargetFile
{
public:
    explicit TargetFile(const QString &path, WhenNoReader whenNoReader = WhenNoReader::Fail);
    ~TargetFile();
    TargetFile(const TargetFile &) = delete;
    TargetFile &operator=(const TargetFile &) = delete;

    // Whether `path` is written directly rather than replaced.
    static bool isWrittenDirectly(const QString &path);
    // The descriptor of this process that `path` names, if it names one.
    static std::optional<int> descriptorNamedBy(const QString &path);

    // The file that would be written, when there is one already.
    std::optional<FileIdentity> identity() const;

    bool open();
    // After open(): whether the bytes go to a terminal.
    bool isTerminal() const;
    // After open(): whether the bytes go under a temporary name, so that
    // cancel() leaves no trace of them.
    bool isReplacing() const { return m_replacing != nullptr; }
    // Writes all bytes, or fails with the system's reason.
    bool write(QByteArrayView bytes);
    // Makes the written bytes the file's content; false when that failed.
    bool commit();
    // Drops what was written: the old file stays (a direct target keeps
    // what it has received).
    void cancel();
    QString errorString() const;
    // Open Unbuffered, for writeCompletely.
    QFileDevice &device();

private:
    QString m_path;
    WhenNoReader m_whenNoReader;
    QString m_openError; // where the platform, not Qt, opened the file
    std::unique_ptr<QSaveFile> m_replacing;
    std::unique_ptr<QFile> m_direct;
};
