#include "archive/loghandover.h"

#include "archive/downloadlog.h"
#include "documents/regularfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {
// More hand-overs than this on one day would be a fault elsewhere.
constexpr int MostNamesTried = 1000;

QString handedOverName(const QDate &today, int counter)
{
    QString name = QStringLiteral("downloads-before-") + today.toString(QStringLiteral("yyyy-MM-dd"));
    if (counter > 1)
        name += QLatin1Char('_') + QString::number(counter);
    return name + QStringLiteral(".csv");
}
} // namespace

bool isUnprotectedLogName(const QString &name)
{
    static const QRegularExpression HandedOver(QStringLiteral("^downloads-before-\\d{4}-\\d\\d-\\d\\d(_\\d+)?\\.csv$"));
    return HandedOver.match(name).hasMatch();
}

bool isUnprotectedLog(QByteArrayView log)
{
    return log.startsWith(unprotectedLogHeader());
}

bool handOverUnprotectedLog(const QString &folder, const QDate &today, QString *error)
{
    const QDir dir(folder);
    QFile log(dir.filePath(QString::fromLatin1(DownloadLogName)));
    QFile reader;
    QString reason;
    // No log yet: a new one starts; one that is no regular file is refused when it is appended to.
    if (!openRegularFile(reader, log.fileName(), QIODevice::ReadOnly, reason))
        return true;
    if (!isUnprotectedLog(reader.read(unprotectedLogHeader().size())))
        return true;
    // rename() never replaces an existing file: a taken name fails, and the next is tried.
    for (int counter = 1; counter <= MostNamesTried; ++counter) {
        const QString target = dir.filePath(handedOverName(today, counter));
        if (log.rename(target))
            return true;
        if (!QFile::exists(target))
            break;
    }
    if (error)
        *error = log.errorString();
    return false;
}
