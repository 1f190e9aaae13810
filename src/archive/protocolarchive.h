#pragma once
// Keeps a downloaded protocol as a protocol file in the archive folder:
//   working-file text -> line rule -> a temporary in the folder
//   (archivetemporary.h), on the disk -> read-only (mode 0444; the read-only
//   attribute on Windows) -> moved to the first free name in one step.
// So the file appears under its name only complete and read-only, or not at
// all. An existing file is never replaced: a taken name gets a counter.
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
