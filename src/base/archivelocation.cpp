#include "base/archivelocation.h"

#include "base/settingsstore.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Windows, and the file systems archives move to from there, do not tell
// names apart by case.
Qt::CaseSensitivity pathCase()
{
#ifdef Q_OS_WIN
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}
} // namespace

bool sameFolderKey(const QString &key, const QString &otherKey)
{
    return key.compare(otherKey, pathCase()) == 0;
}

QString archiveFolderInForce()
{
    // Blanks alone name no folder; the user meant "off".
    const QString folder = ReadSetting(SettingKeys::ArchiveFolder);
    return folder.trimmed().isEmpty() ? QString() : folder;
}

QString archiveFolderKey(const QString &folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool isArchiveFolder(const QString &folder)
{
    const QString archive = archiveFolderInForce();
    if (archive.isEmpty() || folder.isEmpty())
        return false;
    return sameFolderKey(archiveFolderKey(QDir::fromNativeSeparators(folder)), archiveFolderKey(archive));
}

bool isInArchiveFolder(const QString &path)
{
    const QFileInfo file(QDir::fromNativeSeparators(path));
    // A file that is there is where its links lead; a new one is made in
    // the folder the path names.
    const QString canonical = file.canonicalFilePath();
    const QString folder = canonical.isEmpty() ? file.absolutePath() : QFileInfo(canonical).absolutePath();
    return isArchiveFolder(folder);
}
