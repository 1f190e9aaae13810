#pragma once
// The program's log lines that downloads.csv did not take at once (its lock
// held by other writers for longer than the wait, the file refusing), kept
// until it takes them: one file each in <data folder>/pending-log/, named
// by a number that only grows:
//   000000000003.json   {"folder": the archive folder, the entry's fields}
// They are written in the order they came, before the program's next line
// to the same folder, every 10 seconds while the program runs, and at its
// next start; a line the log holds already (the program ended between
// writing it and removing its file) is not written twice. None is dropped.
#include "archive/downloadlog.h"

#include <QString>

namespace PendingLogLines {
inline constexpr int RetryMs = 10000;

// Writes the lines pending for `folder`, then the entry's; false, with the
// reason, when the entry's line is kept pending instead (or, should even
// that fail, lost: `kept` says which).
bool append(const QString &folder, const DownloadLogEntry &entry, QString *reason, bool *kept);
// Writes what is pending, for every folder; how many lines are left.
int writePending();
// At the program's start: writes what an earlier run left, and tries again
// every 10 seconds while lines are left.
void resume();
// The folder they are kept in.
QString folder();
} // namespace PendingLogLines
