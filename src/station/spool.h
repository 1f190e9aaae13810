#pragma once
// The capture station's spool: a folder on the local disk, one per port,
// that holds every protocol and every log line until the archive folder has
// taken it. Everything the station archives passes through it, so that what
// a power cut, a kill or an archive folder out of reach leaves behind is
// found again:
//
//   000000000017.rx    a protocol coming in (DurableLineFile): a header line
//                      naming the port, then the lines as the working file of
//                      a download would hold them, each on the disk at once
//   000000000017.item  a finished protocol, or a port's state for the log: a
//                      header line with its log entry, then the protocol's text
//
// Numbers only grow, so names sort oldest first. An item is written whole
// and then renamed into place; a receiving file becomes the item of its own
// number, so the two never both count.
#include "archive/downloadlog.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class DurableLineFile;
class QLockFile;

struct SpoolItem
{
    enum class Stage {
        Waiting, // not yet in the archive folder, or only its protocol file (see archivehandover.h)
        Logging, // its protocol file, entry.archiveFile, is archived; its log line may be
    };
    QString path;
    DownloadLogEntry entry;
    bool hasText = false; // a protocol, not only a line for the log
    QByteArray text; // the protocol as the working file holds it; dropped once Logging
    Stage stage = Stage::Waiting;
    // The receiving file the protocol came in through, while it may be there.
    QString receivingPath;
    // Left by an earlier run, which may have archived it without noting it.
    bool mayBeArchived = false;
};

class Spool
{
public:
    // The folder for a port: <dataDir>/spool/<the port as a file name part>,
    // with "_port" after a name Windows keeps for a device (COM5_port).
    static QString folderFor(const QString &dataDir, const QString &port);

    explicit Spool(const QString &folder);
    ~Spool();

    // Makes the folder and takes it for this process. False, with the
    // reason, when it cannot be made or another station holds it.
    bool open(QString *error);
    QString folder() const { return m_folder; }

    // Where the next protocol comes in, and the line its file starts with.
    QString nextReceivingPath();
    static QByteArray receivingHeader(const QString &port, const QString &parameters);

    // The protocol that came in through `received` as the item of its
    // number, with the entry, whose lines are counted here. Not in the
    // spool yet: store() puts it there.
    SpoolItem protocolItem(const DurableLineFile &received, DownloadLogEntry entry) const;
    // A line for the log without a protocol, under the next number; not in the spool yet.
    SpoolItem logItem(const DownloadLogEntry &entry);
    // Writes the item into the spool, and removes the receiving file it
    // replaces. False with the reason: the item is then only in memory.
    bool store(SpoolItem &item, QString *error);
    // protocolItem() stored; nothing, with the reason, when the spool did not take it.
    std::optional<SpoolItem> seal(const DurableLineFile &received, const DownloadLogEntry &entry, QString *error);
    // logItem() stored.
    bool add(const DownloadLogEntry &entry, QString *error);
    // Receiving files left by a run that ended without a stop become items
    // with the outcome "interrupted", ended when their last line came.
    void recoverInterrupted();

    // The items' paths, oldest first.
    QStringList items() const;
    std::optional<SpoolItem> read(const QString &path, QString *error) const;
    // Notes that the item's protocol is archived as item.entry.archiveFile;
    // in memory only, for this run, when the spool does not take it.
    bool markLogging(SpoolItem &item, QString *error);
    // Removes the item and the receiving file it came from.
    bool remove(const SpoolItem &item, QString *error);
    // Keeps the text of a protocol that no protocol file can hold, as
    // plain text in the folder "unstorable"; its path, or empty.
    QString keepAsText(const SpoolItem &item, QString *error);

private:
    QString pathOf(qint64 number, const char *suffix) const;
    bool writeItem(const QString &path, const SpoolItem &item, QString *error);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    qint64 m_next = 1;
    QSet<QString> m_leftByEarlierRun; // item paths
    QHash<QString, SpoolItem> m_marksInMemory; // by item path
};
