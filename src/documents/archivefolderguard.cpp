#include "documents/archivefolderguard.h"

#include "base/archivelocation.h"
#include "documents/fileidentity.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr int MaxLinks = 128;

// The file a save to `path` writes: a symbolic link is followed to its
// target, whether that exists yet or not.
QString fileWrittenFor(const QString &path)
{
    QFileInfo file(path);
    for (int step = 0; step < MaxLinks && file.isSymLink(); ++step)
        file.setFile(file.symLinkTarget());
    return file.absoluteFilePath();
}
} // namespace

bool isArchiveFolder(const QString &folder)
{
    const QString archive = archiveFolderInForce();
    if (archive.isEmpty() || folder.isEmpty())
        return false;
    const QString given = QDir::fromNativeSeparators(folder);
    const std::optional<FileIdentity> archiveIdentity = FileIdentity::ofPath(archive);
    const std::optional<FileIdentity> folderIdentity = FileIdentity::ofPath(given);
    if (archiveIdentity && folderIdentity)
        return *archiveIdentity == *folderIdentity;
    // A folder that is not there yet is known by its path alone.
    return sameFolderKey(archiveFolderKey(given), archiveFolderKey(archive));
}

bool isInArchiveFolder(const QString &path)
{
    return isArchiveFolder(QFileInfo(fileWrittenFor(QDir::fromNativeSeparators(path))).absolutePath());
}
