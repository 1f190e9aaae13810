#pragma once
// Whether downloads are archived, and where: the setting "ArchiveFolder";
// absent or empty means off.
#include <QString>

// The folder in force; empty when archiving is off.
QString archiveFolder();
// An empty folder turns archiving off.
void setArchiveFolder(const QString &folder);
