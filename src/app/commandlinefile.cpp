#include "app/commandlinefile.h"

#include <QDir>
#include <QUrl>

namespace {
// The local path an argument names, or empty for one that names no local file.
QString localPath(const QString &argument)
{
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(argument).toLocalFile();
    const QUrl url(argument);
    // "C:/x.qvl" parses with the scheme "c"; only longer schemes are URLs.
    if (url.isValid() && url.scheme().size() > 1 && argument.contains(QLatin1String("://")))
        return {};
    return QDir::fromNativeSeparators(argument);
}
} // namespace

QString fileToOpen(const QStringList &arguments, const QString &currentDir)
{
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')))
            continue;
        const QString path = localPath(argument);
        if (path.isEmpty())
            continue;
        return QDir::cleanPath(QDir(currentDir).absoluteFilePath(path));
    }
    return {};
}
