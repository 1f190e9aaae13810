#include "archive/archiveverifier.h"

#include "archive/archivechain.h"
#include "archive/downloadlog.h"
#include "archive/downloadlogreader.h"
#include "archive/loghandover.h"
#include "documents/regularfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <vector>

struct ArchiveVerifier::NamedFile
{
    QString name;
    QByteArray sha256;
    qsizetype line = 0;
};

struct ArchiveVerifier::LogContent
{
    QHash<QString, qsizetype> lineOfFile; // the files the log names, by nameKey
    QSet<QString> unprotectedFiles; // the files the logs before protection name, by nameKey
    QSet<QByteArray> chains; // every line's chain value
    bool logUnreadable = false; // then the head cannot be looked for
    QString handedOver; // the older log that the first line hands over
    QDate firstDay; // of the first line, in its own offset, when it hands nothing over
};

namespace {
using Kind = ArchiveProblem::Kind;

// Hashing a few files costs less than starting threads for them.
constexpr qsizetype FilesPerThread = 64;
constexpr int MostThreads = 4;

QString logName()
{
    return QString::fromLatin1(DownloadLogName);
}

// Windows, and the file systems archives move to from there, do not tell
// names apart by case.
QString nameKey(const QString &name)
{
#ifdef Q_OS_WIN
    return name.toCaseFolded();
#else
    return name;
#endif
}

bool isLogFile(const QString &name)
{
    return name == logName() || name == QLatin1String(DownloadLogLockName) || isUnprotectedLogName(name);
}

// A name the program gives an archived file: no folder in it.
bool isPlainFileName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

QString field(const LogRecord &record, LogColumn column)
{
    return record.fields.value(qsizetype(column));
}

bool isHandOver(const LogRecord &record)
{
    return field(record, LogColumn::Outcome) == outcomeName(LoggedOutcome::LogHandedOver);
}

// The older log that earlier versions handed over when they started the log
// on `firstDay`: named after that day or the next (the line's time is the
// download's end, the hand-over came after it); the last of them.
QString earlierHandOver(const QStringList &names, const QDate &firstDay)
{
    QString found;
    std::optional<HandedOverName> foundName;
    for (const QString &name : names) {
        const std::optional<HandedOverName> parsed = handedOverName(name);
        if (!parsed || parsed->day < firstDay || parsed->day > firstDay.addDays(1))
            continue;
        if (!foundName || std::pair(parsed->day, parsed->counter) > std::pair(foundName->day, foundName->counter)) {
            found = name;
            foundName = parsed;
        }
    }
    return found;
}

// Whether a record has the fields of a line the program writes.
bool wellFormed(const LogRecord &record)
{
    if (record.fields.size() != qsizetype(LogColumn::Count)
        || !QDateTime::fromString(field(record, LogColumn::Time), Qt::ISODate).isValid() || !isHashText(record.chain()))
        return false;
    const QString file = field(record, LogColumn::ArchiveFile);
    const QByteArray sha256 = field(record, LogColumn::Sha256).toLatin1();
    return file.isEmpty() ? sha256.isEmpty() : isPlainFileName(file) && isHashText(sha256);
}

// A line whose writing was cut off (a power cut): its time as written, then
// fewer fields than a line has, or a quote never closed.
bool cutOff(const LogRecord &record)
{
    return startsLogLine(record.bytes, 0)
        && (record.endsInQuotes || record.fields.size() < qsizetype(LogColumn::Count));
}

std::optional<ArchiveProblem> checkFile(
    const QDir &folder, const QString &name, const QByteArray &sha256, qsizetype line)
{
    const QString path = folder.filePath(name);
    QString reason;
    const std::optional<QByteArray> found = sha256OfFile(path, &reason);
    if (!found) {
        if (!QFileInfo::exists(path))
            return ArchiveProblem { Kind::FileMissing, line, name, {} };
        return ArchiveProblem { Kind::FileUnreadable, line, name, reason };
    }
    if (*found != sha256)
        return ArchiveProblem { Kind::FileChanged, line, name, {} };
    return std::nullopt;
}

std::optional<QByteArray> contentOf(const QString &path, QString *reason)
{
    QFile file;
    if (!openRegularFile(file, path, QIODevice::ReadOnly, *reason))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

// QDir lists nothing, without a word, where the system refuses the listing.
std::optional<QString> listingError(const QString &folder)
{
    std::error_code error;
    std::filesystem::directory_iterator(std::filesystem::path(folder.toStdU16String()), error);
    if (!error)
        return std::nullopt;
    return QString::fromLocal8Bit(error.message());
}

// Why nothing in `folder` can be checked; nothing when it can be listed.
std::optional<ArchiveProblem> folderRefusal(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return ArchiveProblem { Kind::FolderMissing, 0, folder, {} };
    if (!info.isDir())
        return ArchiveProblem { Kind::NotAFolder, 0, folder, {} };
    if (const std::optional<QString> reason = listingError(folder))
        return ArchiveProblem { Kind::FolderUnreadable, 0, folder, *reason };
    return std::nullopt;
}

bool holdsALog(const QStringList &entries)
{
    return std::any_of(entries.cbegin(), entries.cend(),
        [](const QString &name) { return name == logName() || isUnprotectedLogName(name); });
}

// Protocol files anywhere below a folder inside the archive folder, whose
// links are not followed.
qsizetype protocolFilesUnder(const QString &folder)
{
    qsizetype found = 0;
    QDirIterator files(folder, { QStringLiteral("*.qvl") }, QDir::Files | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        ++found;
    }
    return found;
}

void findProtocolsInSubfolders(const QDir &dir, ArchiveCheck &check)
{
    const QStringList folders
        = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : folders) {
        if (const qsizetype protocols = protocolFilesUnder(dir.filePath(name)); protocols > 0)
            check.problems << ArchiveProblem { Kind::ProtocolsInSubfolder, 0, name, QString::number(protocols) };
    }
}
} // namespace

bool ArchiveCheck::checkedNothing() const
{
    static constexpr Kind Refusals[]
        = { Kind::FolderMissing, Kind::NotAFolder, Kind::FolderUnreadable, Kind::NotAnArchive };
    return problems.size() == 1 && std::ranges::find(Refusals, problems.first().kind) != std::end(Refusals);
}

ArchiveVerifier::ArchiveVerifier(const QString &folder, std::optional<ArchiveHead> head)
    : m_folder(folder)
    , m_head(std::move(head))
{
}

void ArchiveVerifier::setProgress(std::function<void(qsizetype, qsizetype)> progress)
{
    m_progress = std::move(progress);
}

void ArchiveVerifier::setCancelFlag(const std::atomic_bool *cancel)
{
    m_cancel = cancel;
}

ArchiveCheck ArchiveVerifier::run()
{
    ArchiveCheck check;
    if (const std::optional<ArchiveProblem> refusal = folderRefusal(m_folder)) {
        check.problems << *refusal;
        return check;
    }
    const QDir dir(m_folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (!holdsALog(entries)) {
        check.problems << ArchiveProblem { Kind::NotAnArchive, 0, m_folder, logName() };
        return check;
    }
    LogContent content;
    QList<NamedFile> named;
    // downloads.csv first: its first line tells which older log it took over from.
    if (entries.contains(logName())) {
        QString reason;
        const std::optional<QByteArray> log = contentOf(dir.filePath(logName()), &reason);
        if (!log) {
            check.problems << ArchiveProblem { Kind::LogUnreadable, 0, logName(), reason };
            content.logUnreadable = true;
        } else if (isUnprotectedLog(*log)) {
            countUnprotectedLog(logName(), *log, check, content);
        } else {
            checkLog(*log, check, named, content);
        }
    }
    QStringList olderLogs = entries.filter(QStringLiteral("downloads-before-"));
    olderLogs.removeIf([](const QString &name) { return !isUnprotectedLogName(name); });
    checkOlderLogs(olderLogs, check, content);

    QList<ArchiveProblem> fileProblems;
    if (!checkFiles(named, fileProblems)) {
        check.cancelled = true;
        return check;
    }
    check.problems += fileProblems;
    // Problems of a line and of the file it names, in the order of the log.
    std::stable_sort(check.problems.begin(), check.problems.end(),
        [](const ArchiveProblem &a, const ArchiveProblem &b) { return a.line < b.line; });

    // Without the log, which files it names is not known.
    for (const QString &name : content.logUnreadable ? QStringList() : entries) {
        const QString key = nameKey(name);
        if (!isLogFile(name) && !content.lineOfFile.contains(key) && !content.unprotectedFiles.contains(key))
            check.problems << ArchiveProblem { Kind::UnlistedFile, 0, name, {} };
    }
    findProtocolsInSubfolders(dir, check);
    checkHead(content, check);
    return check;
}

void ArchiveVerifier::checkLog(
    const QByteArray &log, ArchiveCheck &check, QList<NamedFile> &named, LogContent &content) const
{
    const QList<LogRecord> records = readLogRecords(log);
    if (records.isEmpty())
        return;
    if (records.first().bytes != QByteArrayView(downloadLogHeader()).chopped(2))
        check.problems << ArchiveProblem { Kind::NotALogLine, records.first().line, logName(), {} };
    QByteArray previous = zeroChain();
    for (const LogRecord &record : records.sliced(1)) {
        // Only the first line may hand a log over, and only a log of a hand-over's name.
        const bool first = record.line == records[1].line;
        const bool handOver = isHandOver(record);
        const bool formed = wellFormed(record)
            && (!handOver || (first && isUnprotectedLogName(field(record, LogColumn::ArchiveFile))));
        if (!formed)
            check.problems << ArchiveProblem { cutOff(record) ? Kind::LineCutOff : Kind::NotALogLine, record.line,
                logName(), {} };
        else if (chainAfter(previous, record.body()) != record.chain())
            check.problems << ArchiveProblem { Kind::ChainBroken, record.line, logName(), {} };
        // The next line continues from this one as written, so that one
        // changed line shows once, not on every line after it.
        previous = record.chain().toByteArray();
        content.chains.insert(previous);

        const QString file = field(record, LogColumn::ArchiveFile);
        if (formed && first && !handOver)
            content.firstDay = QDateTime::fromString(field(record, LogColumn::Time), Qt::ISODate).date();
        if (!formed || file.isEmpty())
            continue;
        if (handOver) {
            // The older log is checked against its hash like a protocol, but is none.
            content.handedOver = file;
            content.lineOfFile.insert(nameKey(file), record.line);
            named << NamedFile { file, field(record, LogColumn::Sha256).toLatin1(), record.line };
            continue;
        }
        const QString key = nameKey(file);
        if (const auto earlier = content.lineOfFile.constFind(key); earlier != content.lineOfFile.cend()) {
            check.problems << ArchiveProblem { Kind::NamedTwice, record.line, file, QString::number(*earlier) };
            continue;
        }
        content.lineOfFile.insert(key, record.line);
        named << NamedFile { file, field(record, LogColumn::Sha256).toLatin1(), record.line };
        const QDateTime time = QDateTime::fromString(field(record, LogColumn::Time), Qt::ISODate);
        if (check.protocols++ == 0 || time < check.first)
            check.first = time;
        if (check.protocols == 1 || time > check.last)
            check.last = time;
    }
}

void ArchiveVerifier::countUnprotectedLog(
    const QString &name, const QByteArray &log, ArchiveCheck &check, LogContent &content) const
{
    UnprotectedLog counted { name, 0 };
    const QList<LogRecord> records = readLogRecords(log);
    for (const LogRecord &record : records.mid(1)) {
        const QString file = field(record, LogColumn::ArchiveFile);
        if (file.isEmpty())
            continue;
        content.unprotectedFiles.insert(nameKey(file));
        ++counted.protocols;
    }
    check.unprotected << counted;
}

void ArchiveVerifier::checkOlderLogs(const QStringList &names, ArchiveCheck &check, LogContent &content) const
{
    const QString earlier = content.handedOver.isEmpty() && content.firstDay.isValid()
        ? earlierHandOver(names, content.firstDay)
        : QString();
    const QDir dir(m_folder);
    for (const QString &name : names) {
        // Without the log, which older log it took over from is not known.
        const bool handedOver = content.logUnreadable || name == earlier
            || (!content.handedOver.isEmpty() && nameKey(name) == nameKey(content.handedOver));
        if (!handedOver) {
            check.problems << ArchiveProblem { Kind::NotHandedOver, 0, name, {} };
            continue;
        }
        QString reason;
        const std::optional<QByteArray> log = contentOf(dir.filePath(name), &reason);
        if (log)
            countUnprotectedLog(name, *log, check, content);
        else
            check.problems << ArchiveProblem { Kind::LogUnreadable, 0, name, reason };
    }
}

bool ArchiveVerifier::checkFiles(const QList<NamedFile> &named, QList<ArchiveProblem> &problems) const
{
    const qsizetype total = named.size();
    std::vector<std::optional<ArchiveProblem>> found(total);
    std::atomic<qsizetype> next = 0, done = 0;
    std::atomic_bool cancelled = false;
    const QDir dir(m_folder);
    // Each thread takes the next file until none is left; only the calling
    // thread reports progress.
    const auto work = [&](bool reporting) {
        for (qsizetype i = next++; i < total && !cancelled; i = next++) {
            if (m_cancel && m_cancel->load()) {
                cancelled = true;
                break;
            }
            found[i] = checkFile(dir, named[i].name, named[i].sha256, named[i].line);
            const qsizetype finished = ++done;
            if (reporting && m_progress)
                m_progress(finished, total);
        }
    };
    const qsizetype wanted = std::min<qsizetype>(std::max(QThread::idealThreadCount(), 1), MostThreads);
    const qsizetype helpers = std::min(wanted, total / FilesPerThread + 1) - 1;
    std::vector<std::thread> threads;
    for (qsizetype i = 0; i < helpers; ++i)
        threads.emplace_back(work, false);
    work(true);
    for (std::thread &thread : threads)
        thread.join();
    if (cancelled)
        return false;
    if (m_progress)
        m_progress(total, total);
    for (const std::optional<ArchiveProblem> &problem : found) {
        if (problem)
            problems << *problem;
    }
    return true;
}

void ArchiveVerifier::checkHead(const LogContent &content, ArchiveCheck &check) const
{
    if (!m_head || !m_head->isFor(m_folder))
        return;
    check.head = m_head;
    if (!content.logUnreadable && !content.chains.contains(m_head->chain))
        check.problems << ArchiveProblem { Kind::HeadMissing, 0, logName(), QString::fromLatin1(m_head->chain) };
}
