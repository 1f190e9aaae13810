#pragma once
// Whether downloads are archived, and where: the setting "ArchiveFolder";
// absent or empty means off. "ArchiveHeads/..." keep, for each archive folder
// this computer wrote to, the newest chain value it wrote to the folder's log
// (archivehead.h); "ArchiveHead" is the single head of earlier versions,
// still read for its folder until that folder has a head of its own.
#include "archive/archivehead.h"

#include <QString>

#include <optional>

// The folder in force; empty when archiving is off.
QString archiveFolder();
// An empty folder turns archiving off.
void setArchiveFolder(const QString &folder);

// The head kept for the folder; nothing when this computer keeps none for it.
std::optional<ArchiveHead> archiveHeadFor(const QString &folder);
// Keeps `chain` as the folder's head.
void setArchiveHead(const QString &folder, const QByteArray &chain);
// Keeps a head as it is: under its identity, or as the single head of
// earlier versions when it has none.
void setArchiveHead(const ArchiveHead &head);
