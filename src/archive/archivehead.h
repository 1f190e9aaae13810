#pragma once
// "ArchiveHead": the chain value of the newest line that this computer wrote
// to an archive's log, kept for each archive folder it wrote to, with the
// folder's path as it was then:
//   <64 hex digits> <the folder's canonical path>
// A log that no longer holds that chain value was cut short, or replaced,
// after this computer wrote to it. A head is kept by the folder's identity
// (device and file number, fileidentity.h), so that writing to a second
// archive folder never replaces the first folder's head, and a folder reached
// by another path finds its own. It only asks that the value appear
// somewhere in the log: another computer sharing the folder may have
// appended lines since.
#include "base/archivelocation.h" // archiveFolderKey

#include <QByteArray>
#include <QString>

#include <optional>

struct ArchiveHead
{
    QByteArray chain;
    QString folder; // as archiveFolderKey gave it when the head was written
    // The folder's identity (folderIdentity); empty in the single head that
    // earlier versions kept, which is known by its path alone.
    QString identity;

    QString toSetting() const;
    // Nothing for a text that is no head (absent, edited, damaged).
    static std::optional<ArchiveHead> fromSetting(const QString &text);
    // Whether the head was written for `folder` (any path that leads there).
    bool isFor(const QString &folder) const;
};

// The identity of the folder `folder` leads to, as text; empty when there is
// no such folder.
QString folderIdentity(const QString &folder);
