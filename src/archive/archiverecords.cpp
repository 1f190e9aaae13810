/*
 * Reads downloads.csv and the older logs in a folder into one list of records and applies a
 * finished check's findings to them. readArchiveRecords takes each log in name order, skips its
 * header line and any record without bytes, and sorts the result with newerFirst. A log that
 * cannot be read becomes a line in unreadable, and none of its records are listed. markRecords
 * takes the problems of a finished ArchiveCheck: those with a line number go to downloads.csv's
 * records, and NotHandedOver problems go to an older log's records, matched by file name.
 */
#include "archive/archiverecords.h"

#include "archive/archivereport.h"
#include "archive/downloadlog.h"
#include "archive/downloadlogreader.h"
#include "archive/loghandover.h"
#include "documents/regularfile.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>

namespace {
QString field(const LogRecord &record, LogColumn column)
{
    // QList::value gives an empty string for a column beyond the record's fields, so a short line
    // yields empty texts rather than failing.
    return record.fields.value(qsizetype(column));
}

ArchiveRecord recordOf(const LogRecord &logged, const QString &log, bool isProtected)
{
    ArchiveRecord record;
    record.timeText = field(logged, LogColumn::Time);
    // A time that does not parse as ISO leaves time invalid and localDay unset, and only timeText
    // shows it.
    record.time = QDateTime::fromString(record.timeText, Qt::ISODate);
    if (record.time.isValid())
        record.localDay = record.time.toLocalTime().date();
    record.port = field(logged, LogColumn::Port);
    record.outcome = field(logged, LogColumn::Outcome);
    record.lines = field(logged, LogColumn::Lines);
    // The older log that a hand-over names is no protocol to open or search.
    if (field(logged, LogColumn::Outcome) != outcomeName(LoggedOutcome::LogHandedOver))
        record.file = field(logged, LogColumn::ArchiveFile);
    record.log = log;
    record.line = logged.line;
    // Only lines of a protected downloads.csv await a check; every other line starts as
    // Unprotected, which markRecords may later turn into Faulty for an older log.
    record.check = isProtected ? ArchiveRecord::Check::Pending : ArchiveRecord::Check::Unprotected;
    return record;
}

// Newest first; a line without a time last; lines of one moment as the log
// has them, the later first.
bool newerFirst(const ArchiveRecord &a, const ArchiveRecord &b)
{
    // A valid time sorts before an invalid one, so lines without a time sink to the end.
    if (a.time.isValid() != b.time.isValid())
        return a.time.isValid();
    if (a.time != b.time)
        return a.time > b.time;
    if (a.log != b.log)
        return a.log > b.log;
    return a.line > b.line;
}
} // namespace

ArchiveRecords readArchiveRecords(const QString &folder)
{
    ArchiveRecords found;
    const QDir dir(folder);
    const QString current = QString::fromLatin1(DownloadLogName);
    // Hidden files are listed too, and the name order fixes the order of the unreadable messages.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (name != current && !isUnprotectedLogName(name))
            continue;
        QFile file;
        QString reason;
        // openRegularFile fills reason when it refuses; a read that fails after a good open leaves
        // reason empty, so the file's own error text is taken next.
        const QByteArray log
            = openRegularFile(file, dir.filePath(name), QIODevice::ReadOnly, reason) ? file.readAll() : QByteArray();
        if (reason.isEmpty() && file.error() != QFileDevice::NoError)
            reason = file.errorString();
        if (!reason.isEmpty()) {
            found.unreadable << problemText({ ArchiveProblem::Kind::LogUnreadable, 0, name, reason });
            continue;
        }
        // A log without hashes that no download has handed over yet is one
        // written before protection as well.
        const bool isProtected = name == current && !isUnprotectedLog(log);
        const QList<LogRecord> logged = readLogRecords(log);
        // The first record is the header; an empty log gives nothing to skip and no rows.
        for (const LogRecord &record : logged.mid(1)) {
            if (!record.bytes.isEmpty())
                found.records << recordOf(record, name, isProtected);
        }
    }
    // A stable sort keeps records that compare equal in the order they were read.
    std::stable_sort(found.records.begin(), found.records.end(), newerFirst);
    return found;
}

void markRecords(QList<ArchiveRecord> &records, const ArchiveCheck &check)
{
    if (check.cancelled)
        return;
    QHash<qsizetype, QStringList> problemsOfLine;
    QHash<QString, QString> notHandedOver; // an older log's problem, by its name
    for (const ArchiveProblem &problem : check.problems) {
        if (problem.line > 0)
            problemsOfLine[problem.line] << problemText(problem);
        else if (problem.kind == ArchiveProblem::Kind::NotHandedOver)
            notHandedOver.insert(problem.file, problemText(problem));
    }
    const QString current = QString::fromLatin1(DownloadLogName);
    for (ArchiveRecord &record : records) {
        if (record.log != current) {
            // An older log: nothing to check in it, unless no hand-over accounts for it.
            const auto older = notHandedOver.constFind(record.log);
            // An older log with no NotHandedOver problem has its earlier problems cleared and
            // returns to Unprotected.
            const bool believed = older == notHandedOver.cend();
            record.problems = believed ? QStringList() : QStringList { *older };
            record.check = believed ? ArchiveRecord::Check::Unprotected : ArchiveRecord::Check::Faulty;
            continue;
        }
        // Lines of an unprotected downloads.csv keep their mark.
        if (!record.isProtected())
            continue;
        // A line with no entry gets an empty list and so becomes Sound.
        record.problems = problemsOfLine.value(record.line);
        record.check = record.problems.isEmpty() ? ArchiveRecord::Check::Sound : ArchiveRecord::Check::Faulty;
    }
}
