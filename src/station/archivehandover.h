#pragma once
// Moves one spooled item into the archive folder, as the Download command
// archives a download: the protocol as a protocol file (archiveProtocol),
// then its line in downloads.csv (appendToDownloadLog), then the item goes.
// The station's only calls into the archive code are here.
//
// The station may die between any two of these steps (a power cut, a kill),
// and the next attempt must write neither a second file nor a second line.
// So the item is marked "logging", with the archived file's name, after the
// file and before the line, and each step looks first whether it was done:
//
//   died after the file, before the mark: the item still waits; a file under
//     its name (its end and port, any counter) that holds exactly the bytes
//     it would write, and that no line of the log names, is its own, and is
//     taken instead of writing another.
//   died after the mark, before the line (or within it: the log never keeps
//     half a line): marked, and the log has no line with its fields, so the
//     line is written.
//   died after the line, before the item went: marked, and the log has the
//     line, so it is not written again.
//
// Only for an item left by an earlier run (SpoolItem::mayBeArchived) is such
// a file looked for; any other gets a file of its own, "_2" when the same
// text came twice within one second. A mark the spool cannot take (a full
// disk) is kept in memory and does not hold the item back: its line is
// written all the same. (Should the station then die before the item goes,
// the next run archives and logs it a second time: a copy too many, none lost.)
#include "documents/workingfile.h"

#include <QString>

class Spool;
struct SpoolItem;

struct HandOverResult
{
    enum class Status {
        Done,
        ArchiveFailed, // the archive folder did not take the protocol or the line
        SpoolFailed, // the spool could not note the step
    };
    Status status = Status::Done;
    QString reason;
    // Done with a protocol no protocol file can hold: its text kept as plain
    // text (Spool::keepAsText), and the first character that would not read back.
    QString keptText;
    TextPosition unstorable;
};

HandOverResult handOver(const QString &archiveFolder, Spool &spool, SpoolItem &item);
