/*
 * Converts a head to and from its setting text, and decides whether a head belongs to a folder, by
 * identity when it has one and by path key otherwise.
 */
#include "archive/archivehead.h"

#include "archive/archivechain.h"
#include "documents/fileidentity.h"

namespace {
constexpr qsizetype HashDigits = 64;
} // namespace

QString ArchiveHead::toSetting() const
{
    return QString::fromLatin1(chain) + QLatin1Char(' ') + folder;
}

std::optional<ArchiveHead> ArchiveHead::fromSetting(const QString &text)
{
    const QByteArray chain = text.left(HashDigits).toLatin1();
    // The text needs 64 lowercase hex digits, a space, and at least one character of folder.
    if (!isHashText(chain) || text.size() < HashDigits + 2 || text[HashDigits] != QLatin1Char(' '))
        return std::nullopt;
    // fromSetting() leaves the identity empty.
    return ArchiveHead { chain, text.mid(HashDigits + 1), QString() };
}

bool ArchiveHead::isFor(const QString &otherFolder) const
{
    // An identity, when present, decides on its own; a head without one is matched by its folder's
    // key.
    if (!identity.isEmpty())
        return identity == folderIdentity(otherFolder);
    return sameFolderKey(folder, archiveFolderKey(otherFolder));
}

QString folderIdentity(const QString &folder)
{
    const std::optional<FileIdentity> identity = FileIdentity::ofPath(folder);
    // An empty identity stands for a folder that FileIdentity could not identify.
    return identity ? identity->text() : QString();
}
