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
