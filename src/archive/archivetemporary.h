#pragma once
// The file an archived protocol is written to before it takes its name:
//   .archiving-<computer>-<process>-<random>
// in the archive folder itself, so that taking the name is one step on one
// file system. A writer killed before that step leaves one behind; it is
// removed by the next writer that finds its process gone (on this computer)
// or the file an hour old (a writer on another computer).
#include <QDateTime>
#include <QString>

// A new name for a temporary of this process in `folder`.
QString newArchiveTemporaryPath(const QString &folder);
// Whether a name in an archive folder is that of a temporary.
bool isArchiveTemporaryName(const QString &name);
// Removes the temporaries in `folder` that no living writer will finish; how many.
int removeLeftoverTemporaries(const QString &folder, const QDateTime &now = QDateTime::currentDateTimeUtc());
