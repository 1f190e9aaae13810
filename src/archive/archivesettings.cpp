#include "archive/archivesettings.h"

#include "base/archivelocation.h"
#include "base/settingsstore.h"

QString archiveFolder()
{
    return archiveFolderInForce();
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
