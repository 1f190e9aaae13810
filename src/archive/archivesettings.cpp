#include "archive/archivesettings.h"

#include "app/settingsstore.h"

namespace {
const QString FolderKey = QStringLiteral("ArchiveFolder");
}

QString archiveFolder()
{
    // Blanks alone name no folder; the user meant "off".
    const QString folder = ReadSetting(FolderKey, QString());
    return folder.trimmed().isEmpty() ? QString() : folder;
}

void setArchiveFolder(const QString &folder)
{
    WriteSetting(FolderKey, folder);
}
