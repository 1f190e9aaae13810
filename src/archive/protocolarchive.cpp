#include "archive/protocolarchive.h"

#include "archive/archivechain.h"
#include "archive/archivename.h"
#include "documents/protocolfile.h"
#include "documents/protocolformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// More downloads than this within one second would be a fault elsewhere.
constexpr int MostNamesTried = 1000;
constexpr QFileDevice::Permissions ReadOnly
    = QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;

ArchiveResult failure(ArchiveResult::Status status, const QString &path, const QString &reason = {})
{
    ArchiveResult result;
    result.status = status;
    result.path = path;
    result.reason = reason;
    return result;
}

// Creates an empty file under the first free name, so that no other writer
// can take it; the atomic writer then replaces this placeholder of our own.
ArchiveResult claimName(const QDir &folder, const QDateTime &end, const QString &port)
{
    for (int counter = 1; counter <= MostNamesTried; ++counter) {
        const QString path = folder.filePath(archiveFileName(end, port, counter));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            ArchiveResult claimed;
            claimed.path = path;
            return claimed;
        }
        if (!QFileInfo::exists(path))
            return failure(ArchiveResult::Status::WriteFailed, path, file.errorString());
    }
    return failure(ArchiveResult::Status::WriteFailed, folder.filePath(archiveFileName(end, port, MostNamesTried)));
}
} // namespace

ArchiveResult archiveProtocol(const QString &folder, QByteArrayView text, const QDateTime &end, const QString &port)
{
    if (!QFileInfo(folder).isDir())
        return failure(ArchiveResult::Status::FolderMissing, folder);
    const ProtocolEncoding encoded = ProtocolFormat::encode(text);
    if (encoded.unstorable) {
        ArchiveResult result = failure(ArchiveResult::Status::Unstorable, folder);
        result.position = *encoded.unstorable;
        return result;
    }

    ArchiveResult claimed = claimName(QDir(folder), end, port);
    if (!claimed.ok())
        return claimed;
    const ProtocolFileResult written = ProtocolFile::writeStored(claimed.path, encoded.bytes);
    if (!written.ok()) {
        QFile::remove(claimed.path);
        return failure(ArchiveResult::Status::WriteFailed, claimed.path, written.reason);
    }
    // Not a failure where the file system keeps no modes (FAT, some shares):
    // the hash in the log still shows any change.
    QFile::setPermissions(claimed.path, ReadOnly);
    claimed.sha256 = sha256Hex(encoded.bytes);
    return claimed;
}
