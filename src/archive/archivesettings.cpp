#include "archive/archivesettings.h"

#include "base/settingsstore.h"

QString archiveFolder()
{
    // Blanks alone name no folder; the user meant "off".
    const QString folder = ReadSetting(SettingKeys::ArchiveFolder);
    return folder.trimmed().isEmpty() ? QString() : folder;
}

void setArchiveFolder(const QString &folder)
{
    WriteSetting(SettingKeys::ArchiveFolder, folder);
}

std::optional<ArchiveHead> archiveHead()
{
    return ArchiveHead::fromSetting(ReadSetting(SettingKeys::ArchiveHead));
}

void setArchiveHead(const ArchiveHead &head)
{
    WriteSetting(SettingKeys::ArchiveHead, head.toSetting());
}
