#include "archive/archivesettings.h"

#include "app/settingsstore.h"

namespace {
const QString FolderKey = QStringLiteral("ArchiveFolder");
const QString HeadKey = QStringLiteral("ArchiveHead");
} // namespace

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

std::optional<ArchiveHead> archiveHead()
{
    return ArchiveHead::fromSetting(ReadSetting(HeadKey, QString()));
}

void setArchiveHead(const ArchiveHead &head)
{
    WriteSetting(HeadKey, head.toSetting());
}
