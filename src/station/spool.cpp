/*
 * Keeps a port's spool as numbered files in one folder: receiving files (.rx) that become items
 * (.item) of the same number, and log-only items under new numbers. open() locks the folder and
 * sets the next number past every numbered name found there, and recoverInterrupted() turns
 * receiving files left behind into items with the outcome "interrupted". store() writes an item
 * and then removes the receiving file it replaces. Items are read back in name order, marked
 * Logging once their protocol is archived, and removed. m_leftByEarlierRun and m_marksInMemory tie
 * open() and recoverInterrupted() to read(), markLogging() and remove().
 */
#include "station/spool.h"

#include "archive/archivename.h"
#include "archive/logentryjson.h"
#include "documents/disksync.h"
#include "documents/workingfile.h"
#include "documents/writecompletely.h"
#include "station/durablelinefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {
constexpr char ReceivingSuffix[] = ".rx";
constexpr char ItemSuffix[] = ".item";
// Zero-padded to twelve digits so that name order is number order: 17 becomes 000000000017, which
// sorts before 000000000100.
constexpr int NumberWidth = 12;

const QString LockName = QStringLiteral("station.lock");
const QString UnstorableFolder = QStringLiteral("unstorable");

// The number a spool file is named by; -1 for any other name.
qint64 numberOf(const QString &fileName)
{
    bool ok = false;
    // Only the part before the first dot counts: "000000000017.item" gives 17, while
    // "station.lock" gives "station", which is not a number, so -1.
    const qint64 number = fileName.section(QLatin1Char('.'), 0, 0).toLongLong(&ok);
    return ok ? number : -1;
}

// The file's header line and what follows it.
struct Parts
{
    QJsonObject header;
    QByteArray body;
};

std::optional<Parts> readParts(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    const qsizetype end = bytes.indexOf('\n');
    const QJsonDocument header = QJsonDocument::fromJson(bytes.left(end));
    // With no LF in the file, end is -1 and left(-1) returns the whole file, so the end < 0 test
    // is what turns away a file whose header line never got its line end.
    if (end < 0 || !header.isObject()) {
        *error = QStringLiteral("%1: no header line").arg(QDir::toNativeSeparators(path));
        return std::nullopt;
    }
    // An empty body means that only the header line reached the disk.
    return Parts { header.object(), bytes.mid(end + 1) };
}

QByteArray headerLine(const QJsonObject &header)
{
    // Compact JSON escapes line breaks inside strings, so the header is always exactly one line,
    // and readParts() can split at the first LF.
    return QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n';
}

// Windows takes these names, with any extension, for its devices wherever
// they stand in a path: a folder "COM5" cannot be made.
bool isDeviceName(const QString &name)
{
    static const QRegularExpression Devices(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9\u00b9\u00b2\u00b3]|LPT[0-9\u00b9\u00b2\u00b3])$"),
        QRegularExpression::CaseInsensitiveOption);
    // A trailing extension and spaces are ignored, and the match ignores case, so "com5.txt"
    // counts as a device name. "COM10" does not count, because only one character may follow COM.
    return Devices.match(name.section(QLatin1Char('.'), 0, 0).trimmed()).hasMatch();
}

bool removeFile(const QString &path, QString *error)
{
    QFile file(path);
    // A file that is already gone counts as removed, so removing the same path twice is not an
    // error.
    if (file.remove() || !file.exists())
        return true;
    *error = file.errorString();
    return false;
}
} // namespace

QString Spool::folderFor(const QString &dataDir, const QString &port)
{
    QString name = fileNamePart(port);
    // For example, a name part equal to COM5 becomes COM5_port.
    if (isDeviceName(name))
        name += QStringLiteral("_port");
    return dataDir + QStringLiteral("/spool/") + name;
}

Spool::Spool(const QString &folder)
    : m_folder(QDir::cleanPath(folder))
{
}

Spool::~Spool() = default;

bool Spool::open(QString *error)
{
    if (!QDir().mkpath(m_folder)) {
        *error = QStringLiteral("%1: cannot be created").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(LockName));
    // A lock left by a killed station is stale: its process is gone.
    m_lock->setStaleLockTime(0);
    // A wait of 0 returns at once. LockFailedError means another process holds the lock, and any
    // other error is reported as a folder that cannot be written.
    if (!m_lock->tryLock(0)) {
        *error = m_lock->error() == QLockFile::LockFailedError
            ? QStringLiteral("%1: in use by another station").arg(QDir::toNativeSeparators(m_folder))
            : QStringLiteral("%1: cannot be written").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    const QStringList names = QDir(m_folder).entryList(QDir::Files);
    // Every numbered name, .rx or .item, pushes m_next past it: with 000000000017.rx and
    // 000000000020.item present, m_next becomes 21. A name that is not a number gives -1 + 1 = 0
    // and leaves m_next at 1 or more.
    for (const QString &name : names)
        m_next = qMax(m_next, numberOf(name) + 1);
    // The items of an earlier run may be archived already (see archivehandover.h).
    const QStringList left = items();
    // This is taken before recoverInterrupted() runs, which adds its own items to the set.
    m_leftByEarlierRun = QSet<QString>(left.cbegin(), left.cend());
    return true;
}

QString Spool::pathOf(qint64 number, const char *suffix) const
{
    return QStringLiteral("%1/%2%3")
        .arg(m_folder)
        .arg(number, NumberWidth, 10, QLatin1Char('0'))
        .arg(QLatin1String(suffix));
}

QString Spool::nextReceivingPath()
{
    // Each call uses up a number even if no line ever comes and the file is never created; only
    // the order of numbers matters, so a gap is harmless.
    return pathOf(m_next++, ReceivingSuffix);
}

QByteArray Spool::receivingHeader(const QString &port, const QString &parameters)
{
    // recoverInterrupted() reads these two keys back into the entry of an interrupted protocol.
    return headerLine({ { QStringLiteral("port"), port }, { QStringLiteral("parameters"), parameters } });
}

bool Spool::writeItem(const QString &path, const SpoolItem &item, QString *error)
{
    QJsonObject header = logEntryToJson(item.entry);
    header.insert(QStringLiteral("text"), item.hasText);
    // The header always keeps "text". Once an item is Logging, its body is written empty, so the
    // protocol's text leaves the disk while its entry stays.
    if (item.stage == SpoolItem::Stage::Logging)
        header.insert(QStringLiteral("stage"), QStringLiteral("logging"));
    const QByteArray text = item.stage == SpoolItem::Stage::Waiting ? item.text : QByteArray();
    // Unbuffered, so that a full disk shows as a failed write, not as a
    // commit that says nothing (see writecompletely.h).
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && writeCompletely(file, headerLine(header) + text) && file.commit();
    if (!written) {
        *error = file.errorString();
        return false;
    }
    // The commit moves the finished file into place; syncing the folder makes that name survive a
    // power cut.
    syncFolder(m_folder);
    return true;
}

SpoolItem Spool::protocolItem(const DurableLineFile &received, DownloadLogEntry entry) const
{
    SpoolItem item;
    item.hasText = true;
    item.text = received.text();
    entry.lines = countLines(item.text);
    item.entry = entry;
    // The item takes its receiving file's number, so "000000000017.rx" is sealed as
    // "000000000017.item" and keeps its place in the order.
    item.path = pathOf(numberOf(QFileInfo(received.path()).fileName()), ItemSuffix);
    // A file that was there before is not ours to remove.
    if (received.created())
        item.receivingPath = received.path();
    return item;
}

SpoolItem Spool::logItem(const DownloadLogEntry &entry)
{
    SpoolItem item;
    item.entry = entry;
    // A log item takes a new number, so it sorts after every protocol that started before it.
    item.path = pathOf(m_next++, ItemSuffix);
    return item;
}

bool Spool::store(SpoolItem &item, QString *error)
{
    if (!writeItem(item.path, item, error))
        return false;
    // A written item replaces any Logging mark held in memory for the same path.
    m_marksInMemory.remove(item.path);
    // Should this removal be lost, the item of the same number tells that
    // the protocol was sealed already.
    if (!item.receivingPath.isEmpty() && removeFile(item.receivingPath, error))
        item.receivingPath.clear();
    return true;
}

std::optional<SpoolItem> Spool::seal(const DurableLineFile &received, const DownloadLogEntry &entry, QString *error)
{
    SpoolItem item = protocolItem(received, entry);
    if (!store(item, error))
        return std::nullopt;
    return item;
}

bool Spool::add(const DownloadLogEntry &entry, QString *error)
{
    SpoolItem item = logItem(entry);
    return store(item, error);
}

void Spool::recoverInterrupted()
{
    const QStringList receiving
        = QDir(m_folder).entryList({ QStringLiteral("*") + QLatin1String(ReceivingSuffix) }, QDir::Files, QDir::Name);
    for (const QString &name : receiving) {
        const QString path = QDir(m_folder).filePath(name);
        const qint64 number = numberOf(name);
        QString error;
        // An item with the same number means the protocol was already sealed and only the removal
        // of its receiving file was lost.
        if (QFileInfo::exists(pathOf(number, ItemSuffix))) {
            removeFile(path, &error); // sealed before the run ended
            continue;
        }
        const std::optional<Parts> received = readParts(path, &error);
        // Without a header line not even the first line reached the disk.
        if (!received || received->body.isEmpty()) {
            removeFile(path, &error);
            continue;
        }
        SpoolItem item;
        item.hasText = true;
        item.text = received->body;
        // The file's last write time is taken as the end, which is when its last line was written.
        item.entry.end = QFileInfo(path).lastModified();
        item.entry.port = received->header.value(QStringLiteral("port")).toString();
        item.entry.parameters = received->header.value(QStringLiteral("parameters")).toString();
        item.entry.outcome = LoggedOutcome::Interrupted;
        // What reached the disk: the bytes of the lines, as they would be archived.
        item.entry.bytesReceived = item.text.size();
        item.entry.lines = countLines(item.text);
        item.path = pathOf(number, ItemSuffix);
        // When the item cannot be written, the receiving file stays where it is, so a later
        // recovery finds it again.
        if (writeItem(item.path, item, &error)) {
            removeFile(path, &error);
            m_leftByEarlierRun.insert(item.path);
        }
    }
}

QStringList Spool::items() const
{
    QStringList paths;
    const QStringList names
        = QDir(m_folder).entryList({ QStringLiteral("*") + QLatin1String(ItemSuffix) }, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        // Files ending in .item whose name is not a number are left out.
        if (numberOf(name) >= 0)
            paths << QDir(m_folder).filePath(name);
    }
    return paths;
}

std::optional<SpoolItem> Spool::read(const QString &path, QString *error) const
{
    // A mark kept in memory wins over the file: a Logging mark that the disk refused comes back as
    // Logging, without text, while the file still says Waiting.
    if (const auto marked = m_marksInMemory.constFind(path); marked != m_marksInMemory.cend())
        return *marked;
    const std::optional<Parts> parts = readParts(path, error);
    if (!parts)
        return std::nullopt;
    const QJsonObject &header = parts->header;
    const std::optional<DownloadLogEntry> entry = logEntryFromJson(header);
    if (!entry) {
        *error = QStringLiteral("%1: the header cannot be read").arg(QDir::toNativeSeparators(path));
        return std::nullopt;
    }
    SpoolItem item;
    item.path = path;
    item.entry = *entry;
    item.hasText = header.value(QStringLiteral("text")).toBool();
    // A missing or unknown "stage" reads as Waiting.
    item.stage = header.value(QStringLiteral("stage")).toString() == QLatin1String("logging")
        ? SpoolItem::Stage::Logging
        : SpoolItem::Stage::Waiting;
    item.text = parts->body;
    item.mayBeArchived = m_leftByEarlierRun.contains(path);
    return item;
}

bool Spool::markLogging(SpoolItem &item, QString *error)
{
    // The stage is set before writing, so that writeItem() drops the text from the file.
    item.stage = SpoolItem::Stage::Logging;
    if (writeItem(item.path, item, error))
        return true;
    SpoolItem marked = item;
    marked.text.clear();
    // The copy held in memory has no text either, matching what read() would have found on the
    // disk.
    m_marksInMemory.insert(item.path, marked);
    return false;
}

bool Spool::remove(const SpoolItem &item, QString *error)
{
    // The receiving file goes first. If it will not go, the item and its mark stay, so a later
    // remove() can try both again.
    if (!item.receivingPath.isEmpty() && !removeFile(item.receivingPath, error))
        return false;
    if (!removeFile(item.path, error))
        return false;
    m_marksInMemory.remove(item.path);
    m_leftByEarlierRun.remove(item.path);
    return true;
}

QString Spool::keepAsText(const SpoolItem &item, QString *error)
{
    const QDir folder(QDir(m_folder).filePath(UnstorableFolder));
    if (!folder.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("%1: cannot be created").arg(QDir::toNativeSeparators(folder.path()));
        return {};
    }
    for (int counter = 1;; ++counter) {
        QString name = archiveFileName(item.entry.end, item.entry.port, counter);
        // The dot and the three characters after it are replaced, so "name.abc" becomes
        // "name.txt".
        name.replace(name.lastIndexOf(QLatin1Char('.')), 4, QStringLiteral(".txt"));
        QFile file(folder.filePath(name));
        // NewOnly never writes over an existing file. A failed open where no file exists is a real
        // failure; a failed open where the file exists moves on to a check of that file's content.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            if (writeCompletely(file, item.text) && syncToDisk(file))
                return file.fileName();
            *error = file.errorString();
            // The partial file is removed so that a later attempt does not find a file whose text
            // does not match and skip past it.
            file.remove();
            return {};
        }
        if (!file.exists()) {
            *error = file.errorString();
            return {};
        }
        // Kept by an attempt that could not go on.
        if (file.open(QIODevice::ReadOnly) && file.readAll() == item.text)
            return file.fileName();
    }
}
