#pragma once
// Keeps a downloaded protocol as a protocol file in the archive folder:
//   working-file text -> line rule -> claim a free name -> the same atomic
//   writer as Save (the file appears only complete, or not at all).
// An existing file is never replaced: a taken name gets a counter. The file
// is made read-only once written (mode 0444; the read-only attribute on
// Windows), so that nothing changes it by mistake.
#include "documents/workingfile.h"

#include <QDateTime>
#include <QString>

struct ArchiveResult
{
    enum class Status {
        Archived,
        FolderMissing, // the folder is not there (or is not a folder)
        WriteFailed, // the file could not be created or written
        Unstorable, // a character would not read back as itself
    };
    Status status = Status::Archived;
    QString path; // the archived file, or the file or folder concerned
    QString reason; // the system's words, when it gave any
    TextPosition position; // for Unstorable
    QByteArray sha256; // of the archived file, in hexadecimal

    bool ok() const { return status == Status::Archived; }
};

// `text` is the working file's content after the download.
ArchiveResult archiveProtocol(const QString &folder, QByteArrayView text, const QDateTime &end, const QString &port);
