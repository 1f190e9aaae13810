/*
 * Keeps the archive folder and the head of each archive folder in the settings. A head is stored
 * under a key derived from the folder's identity. The single head of earlier versions is read as a
 * fallback for its own folder. It is cleared once that folder's head has been written under its
 * identity.
 */
#include "archive/archivesettings.h"

#include "archive/archivechain.h"
#include "base/archivelocation.h"
#include "base/settingsstore.h"

namespace {
// Enough of the identity's hash to tell a user's folders apart; a key
// without the characters that the settings' formats treat apart.
constexpr qsizetype KeyDigits = 16;

QString headKey(const QString &identity)
{
    // The key is the ArchiveHeads name, a slash, and the first 16 characters of the identity's
    // SHA-256 hex text.
    return QString::fromLatin1(SettingKeys::ArchiveHeads.name) + QLatin1Char('/')
        + QString::fromLatin1(sha256Hex(identity.toUtf8()).left(KeyDigits));
}

std::optional<ArchiveHead> earlierVersionsHead()
{
    return ArchiveHead::fromSetting(ReadSetting(SettingKeys::ArchiveHead));
}
} // namespace

QString archiveFolder()
{
    return archiveFolderInForce();
}

void setArchiveFolder(const QString &folder)
{
    WriteSetting(SettingKeys::ArchiveFolder, folder);
}

std::optional<ArchiveHead> archiveHeadFor(const QString &folder)
{
    const QString identity = folderIdentity(folder);
    // Without an identity no per-folder key can be formed, so only the earlier versions' head
    // remains to try.
    std::optional<ArchiveHead> head
        = identity.isEmpty() ? std::nullopt : ArchiveHead::fromSetting(ReadSetting(headKey(identity), QString()));
    if (head) {
        // The identity is put on the head read back, so that passing it to setArchiveHead(head)
        // writes it under the same key.
        head->identity = identity;
        return head;
    }
    const std::optional<ArchiveHead> earlier = earlierVersionsHead();
    if (earlier && earlier->isFor(folder))
        return earlier;
    return std::nullopt;
}

void setArchiveHead(const QString &folder, const QByteArray &chain)
{
    setArchiveHead({ chain, archiveFolderKey(folder), folderIdentity(folder) });
    // The earlier versions' head of this folder has been taken over.
    const std::optional<ArchiveHead> earlier = earlierVersionsHead();
    // With an empty identity the head was just written to the old key itself, so clearing that key
    // would erase it.
    if (earlier && earlier->isFor(folder) && !folderIdentity(folder).isEmpty())
        WriteSetting(SettingKeys::ArchiveHead, QString());
}

void setArchiveHead(const ArchiveHead &head)
{
    if (head.identity.isEmpty())
        WriteSetting(SettingKeys::ArchiveHead, head.toSetting());
    else
        WriteSetting(headKey(head.identity), head.toSetting());
}
