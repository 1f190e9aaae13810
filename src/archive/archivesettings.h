#pragma once
// Whether downloads are archived, and where: the setting "ArchiveFolder";
// absent or empty means off. "ArchiveHead" keeps the newest chain value this
// computer wrote to an archive's log (archivehead.h).
#include "archive/archivehead.h"

#include <QString>

#include <optional>

// The folder in force; empty when archiving is off.
QString archiveFolder();
// An empty folder turns archiving off.
void setArchiveFolder(const QString &folder);

// Nothing when no head was stored, or the setting holds no head.
std::optional<ArchiveHead> archiveHead();
void setArchiveHead(const ArchiveHead &head);
