#pragma once
// "ArchiveHead": the chain value of the newest line that this computer wrote
// to an archive's log, and the folder it wrote it to, as one setting:
//   <64 hex digits> <the folder's canonical path>
// A log that no longer holds that chain value was cut short, or replaced,
// after this computer wrote to it. The head is compared only for the folder
// it was written for, and only asks that the value appear somewhere in the
// log: another computer sharing the folder may have appended lines since, and
// a log in another folder is none of its business.
#include "base/archivelocation.h" // archiveFolderKey

#include <QByteArray>
#include <QString>

#include <optional>

struct ArchiveHead
{
    QByteArray chain;
    QString folder; // as archiveFolderKey gives it

    QString toSetting() const;
    // Nothing for a text that is no head (absent, edited, damaged).
    static std::optional<ArchiveHead> fromSetting(const QString &text);
    // Whether the head was written for `folder` (any path that leads there).
    bool isFor(const QString &folder) const;
};
