#include "archive/loghandover.h"

#include "archive/archivechain.h"
#include "archive/downloadlog.h"
#include "documents/regularfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {
// More hand-overs than this on one day would be a fault elsewhere.
constexpr int MostNamesTried = 1000;
constexpr QByteArrayView ByteOrderMark = "\xEF\xBB\xBF";

const QRegularExpression &handedOverPattern()
{
    static const QRegularExpression HandedOver(
        QStringLiteral("^downloads-before-(\\d{4}-\\d\\d-\\d\\d)(?:_(\\d+))?\\.csv$"));
    return HandedOver;
}

QString nameFor(const QDate &today, int counter)
{
    QString name = QStringLiteral("downloads-before-") + today.toString(QStringLiteral("yyyy-MM-dd"));
    if (counter > 1)
        name += QLatin1Char('_') + QString::number(counter);
    return name + QStringLiteral(".csv");
}

// The old log's bytes, or nothing when there is no log or it has hashes.
std::optional<QByteArray> unprotectedContent(const QString &path)
{
    QFile log;
    QString reason;
    // No log yet: a new one starts; one that is no regular file is refused when it is appended to.
    if (!openRegularFile(log, path, QIODevice::ReadOnly, reason))
        return std::nullopt;
    if (!isUnprotectedLog(log.read(ByteOrderMark.size() + unprotectedLogHeader().size())))
        return std::nullopt;
    if (!log.seek(0))
        return std::nullopt;
    QByteArray bytes = log.readAll();
    if (log.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}
} // namespace

bool isUnprotectedLogName(const QString &name)
{
    return handedOverPattern().match(name).hasMatch();
}

std::optional<HandedOverName> handedOverName(const QString &name)
{
    const QRegularExpressionMatch match = handedOverPattern().match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(match.captured(1), Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return HandedOverName { day, match.captured(2).isEmpty() ? 1 : match.captured(2).toInt() };
}

bool isUnprotectedLog(QByteArrayView log)
{
    if (log.startsWith(ByteOrderMark))
        log = log.sliced(ByteOrderMark.size());
    const QByteArray header = unprotectedLogHeader().chopped(2); // without CR LF
    if (!log.startsWith(header))
        return false;
    log = log.sliced(header.size());
    return log.isEmpty() || log.startsWith("\r\n") || log.startsWith('\n');
}

bool handOverUnprotectedLog(
    const QString &folder, const QDate &today, std::optional<HandedOverLog> &handedOver, QString *error)
{
    handedOver.reset();
    const QDir dir(folder);
    QFile log(dir.filePath(QString::fromLatin1(DownloadLogName)));
    const std::optional<QByteArray> content = unprotectedContent(log.fileName());
    if (!content)
        return true;
    // rename() never replaces an existing file: a taken name fails, and the next is tried.
    for (int counter = 1; counter <= MostNamesTried; ++counter) {
        const QString name = nameFor(today, counter);
        if (log.rename(dir.filePath(name))) {
            handedOver = HandedOverLog { name, sha256Hex(*content), content->size(), content->count('\n') };
            return true;
        }
        if (!QFile::exists(dir.filePath(name)))
            break;
    }
    if (error)
        *error = log.errorString();
    return false;
}

bool takeBackHandOver(const QString &folder, const HandedOverLog &handedOver)
{
    const QDir dir(folder);
    const QString current = dir.filePath(QString::fromLatin1(DownloadLogName));
    // Only an empty log started for the hand-over gives way.
    if (QFile::exists(current) && (QFile(current).size() != 0 || !QFile::remove(current)))
        return false;
    return QFile::rename(dir.filePath(handedOver.name), current);
}
