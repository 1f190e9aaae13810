#pragma once
// Moving a protocol between the working file and a protocol file:
//   save: text -> working file -> line rule -> protocol file
//   open: protocol file -> line rule -> working file
// A protocol file is replaced only once its new content is complete, so a
// failed save leaves the old file as it was; only the working file, the
// program's scratch file, may be left changed by a failure.
#include "documents/workingfile.h"

#include <QString>
#include <functional>

struct ProtocolFileResult
{
    enum class Status {
        Done,
        WorkingFileFailed, // the working file could not be written or read
        SourceFailed, // the protocol file could not be read
        TargetFailed, // the protocol file could not be written
        Unstorable, // a character would not read back as itself
        Declined, // the file did not look like a protocol and the user kept what was there
    };
    Status status = Status::Done;
    QString path; // the file concerned
    QString reason; // the system's words, when it gave any
    TextPosition position; // for Unstorable
    bool asText = false; // open: the file's own text went into the working file

    bool ok() const { return status == Status::Done; }
};

// The questions Open asks before a file that is no protocol file replaces
// anything; each returns the user's Yes. A question left empty is not asked:
// the file is then opened as a protocol all the same.
struct OpenQuestions
{
    // The file reads as plain text and decoded much worse: take its own text?
    std::function<bool()> openAsText;
    // The file cannot have been written as a protocol: open it anyway?
    std::function<bool()> openAnyway;
};

namespace ProtocolFile {
// The name a protocol is saved under: the chosen name, with ".qvl" appended
// unless it already ends so, in whatever case.
QString completedName(const QString &chosen);

// Writes `text` (working-file bytes) into the working file, then copies that
// by the line rule into `target`.
ProtocolFileResult save(QByteArrayView text, const QString &target);
// Replaces `target` by the bytes of a protocol file, only once all of them
// were written.
ProtocolFileResult writeStored(const QString &target, QByteArrayView bytes);
// Copies `source` by the line rule into the working file. A file that reads
// as plain text (ProtocolFormat::looksLikePlainText) is asked about first, and
// on Yes its own text goes into the working file instead; a file that does
// not look like a protocol (ProtocolFormat::looksForeign) is asked about too.
ProtocolFileResult open(const QString &source, const OpenQuestions &questions = {});
} // namespace ProtocolFile
