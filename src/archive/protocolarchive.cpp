/*
 * Stores a protocol's text in the archive folder in stages: encode it, clear leftover temporaries,
 * write and sync a temporary and make it read-only, then move it to the first free archive name.
 * Each stage returns an ArchiveResult, and a failure stops the chain, naming the path concerned. A
 * temporary whose move failed is removed. The SHA-256 of the encoded bytes is attached only on
 * success.
 */
#include "archive/protocolarchive.h"

#include "archive/archivechain.h"
#include "archive/archivename.h"
#include "archive/archivetemporary.h"
#include "documents/disksync.h"
#include "documents/movewithoutreplacing.h"
#include "documents/protocolformat.h"
#include "documents/writecompletely.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// More downloads than this within one second would be a fault elsewhere.
constexpr int MostNamesTried = 1000;
// No write bits for anyone, so the archived file cannot be changed in place without its mode being
// changed first.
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

// The complete, read-only file under a temporary name of this process.
ArchiveResult writeTemporary(const QString &folder, QByteArrayView bytes)
{
    // When a drawn name already exists, NewOnly makes the open fail with the file present, and
    // another name is drawn; any other open failure ends the loop.
    for (;;) {
        QFile file(newArchiveTemporaryPath(folder));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            if (file.exists())
                continue; // drawn twice
            return failure(ArchiveResult::Status::WriteFailed, folder, file.errorString());
        }
        // Not a failure where the file system keeps no modes (FAT, some
        // shares): the hash in the log still shows any change.
        if (!writeCompletely(file, bytes) || !syncToDisk(file)) {
            const QString reason = file.errorString();
            // The partial temporary is removed before the failure is reported, so nothing
            // half-written stays behind.
            file.remove();
            return failure(ArchiveResult::Status::WriteFailed, folder, reason);
        }
        file.setPermissions(ReadOnly);
        // Only the path is set; status keeps its default Archived, so ok() is true.
        ArchiveResult written;
        written.path = file.fileName();
        return written;
    }
}

// Gives the temporary the first free name; an existing file is never replaced.
ArchiveResult takeName(const QString &temporary, const QDir &folder, const QDateTime &end, const QString &port)
{
    // Counters run from 1 to MostNamesTried; if the names for counters 1 and 2 exist, the file
    // takes counter 3.
    for (int counter = 1; counter <= MostNamesTried; ++counter) {
        const QString path = folder.filePath(archiveFileName(end, port, counter));
        QString reason;
        switch (moveWithoutReplacing(temporary, path, &reason)) {
        case MoveResult::Moved: {
            syncFolder(folder.path());
            ArchiveResult archived;
            archived.path = path;
            return archived;
        }
        case MoveResult::NameTaken:
            continue;
        case MoveResult::Failed:
            return failure(ArchiveResult::Status::WriteFailed, path, reason);
        }
    }
    // When every name is taken, the failure names the last one tried and carries no reason.
    return failure(ArchiveResult::Status::WriteFailed, folder.filePath(archiveFileName(end, port, MostNamesTried)));
}
} // namespace

ArchiveResult archiveProtocol(const QString &folder, QByteArrayView text, const QDateTime &end, const QString &port)
{
    // Checked first, so that a missing folder is told apart from a write failure.
    if (!QFileInfo(folder).isDir())
        return failure(ArchiveResult::Status::FolderMissing, folder);
    const ProtocolEncoding encoded = ProtocolFormat::encode(text);
    // Text the format cannot store is refused before anything touches the disk, with the position
    // of the first such character.
    if (encoded.unstorable) {
        ArchiveResult result = failure(ArchiveResult::Status::Unstorable, folder);
        result.position = *encoded.unstorable;
        return result;
    }

    removeLeftoverTemporaries(folder);
    const ArchiveResult written = writeTemporary(folder, encoded.bytes);
    if (!written.ok())
        return written;
    ArchiveResult archived = takeName(written.path, QDir(folder), end, port);
    if (!archived.ok()) {
        // Owner write is given back first, as a read-only file cannot be removed on Windows.
        QFile::setPermissions(written.path, ReadOnly | QFileDevice::WriteOwner);
        QFile::remove(written.path);
        return archived;
    }
    // Hashes the encoded bytes, which are the bytes written, so the hash matches the file without
    // reading it back.
    archived.sha256 = sha256Hex(encoded.bytes);
    return archived;
}
