#pragma once
// Checks an archive folder as an auditor would:
//   downloads.csv -> every line's chain value -> every named file's SHA-256
//   -> "ArchiveHead" -> files that no line names
// and reports each problem as an item, so that a command line can print them
// and a window can mark the records concerned. Logs written before the lines
// carried hashes (loghandover.h) are counted, never faulted, when the log's
// first line hands them over; a log that earlier versions handed over without
// that line is known by its day, that of the log's first line or the next.
// Any other "before" log is a problem, and the files it names count as extra.
//
// A plain class: run() may be called on a worker thread; the progress
// callback is called on that thread, and a cancel flag set from elsewhere
// ends the run early. The files are hashed on a few threads of its own.
#include "archive/archivehead.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

struct ArchiveProblem
{
    enum class Kind {
        FolderMissing, // the folder is not there
        NotAFolder, // the path is a file
        FolderUnreadable, // the folder cannot be listed (detail: the system's reason)
        NotAnArchive, // the folder holds no log
        LogUnreadable, // a log could not be read (detail: the system's reason)
        NotALogLine, // a line is not as the program writes it (the header included)
        LineCutOff, // a line that begins as the program writes it ends before its last field
        ChainBroken, // the line does not follow the line before it
        NamedTwice, // the line names a file that an earlier line names (detail: that line's number)
        FileMissing, // a file the log names is not there
        FileUnreadable, // a file the log names could not be read (detail: the reason)
        FileChanged, // a file's SHA-256 is not the one in the log
        UnlistedFile, // a file in the folder that no line names
        HeadMissing, // the log no longer holds this computer's newest line (detail: its chain value)
        ProtocolsInSubfolder, // a folder inside holds protocol files, which are not checked (detail: how many)
        NotHandedOver, // a log named as one written before protection that no hand-over accounts for
    };
    Kind kind = Kind::FolderMissing;
    qsizetype line = 0; // of the log, counted from 1 with the header; 0 where no line is concerned
    QString file; // the file's name in the folder (the log's, for problems of a line)
    QString detail;

    friend bool operator==(const ArchiveProblem &, const ArchiveProblem &) = default;
};

// A log written before protection and how many archived files it names.
struct UnprotectedLog
{
    QString name;
    qsizetype protocols = 0;
};

struct ArchiveCheck
{
    QList<ArchiveProblem> problems; // in the order of the log, then the folder, then the head
    QList<UnprotectedLog> unprotected;
    qsizetype protocols = 0; // archived files named by the log
    QDateTime first, last; // when the first and the last of them were downloaded
    std::optional<ArchiveHead> head; // the head compared with; nothing when none was kept for the folder
    bool cancelled = false;

    bool sound() const { return problems.isEmpty() && !cancelled; }
    // Whether the folder could not be checked at all (missing, a file, not
    // listable, no log): then that is the only problem.
    bool checkedNothing() const;
};

class ArchiveVerifier
{
public:
    // `head` is this computer's "ArchiveHead" for the folder
    // (archiveHeadFor); it is compared only when it was written for it.
    explicit ArchiveVerifier(const QString &folder, std::optional<ArchiveHead> head = std::nullopt);

    // Called with the files hashed so far and how many there are.
    void setProgress(std::function<void(qsizetype done, qsizetype total)> progress);
    void setCancelFlag(const std::atomic_bool *cancel);

    ArchiveCheck run();

private:
    struct NamedFile;
    struct LogContent;

    // The log's records checked line by line; the files they name for hashing.
    void checkLog(const QByteArray &log, ArchiveCheck &check, QList<NamedFile> &named, LogContent &content) const;
    // The logs before protection: counted when handed over, else a problem each.
    void checkOlderLogs(const QStringList &names, ArchiveCheck &check, LogContent &content) const;
    void countUnprotectedLog(
        const QString &name, const QByteArray &log, ArchiveCheck &check, LogContent &content) const;
    // Hashes the named files on a few threads; false when cancelled.
    bool checkFiles(const QList<NamedFile> &named, QList<ArchiveProblem> &problems) const;
    void checkHead(const LogContent &content, ArchiveCheck &check) const;

    QString m_folder;
    std::optional<ArchiveHead> m_head;
    std::function<void(qsizetype, qsizetype)> m_progress;
    const std::atomic_bool *m_cancel = nullptr;
};
