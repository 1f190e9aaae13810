/*
 * Looks up the help directory: a test override if set, else the program directory if it holds
 * helpme_gb.txt, else outside Windows the share directory beside it.
 */
#include "app/helpopener.h"

#include "base/apppaths.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString &directoryForTesting()
{
    static QString dir;
    return dir;
}
} // namespace

void setHelpDirectoryForTesting(const QString &dir)
{
    directoryForTesting() = dir;
}

QString helpDirectory()
{
    if (!directoryForTesting().isEmpty())
        return directoryForTesting();
    const QString own = AppPaths::programDir();
    if (QFileInfo::exists(own + QStringLiteral("/helpme_gb.txt")))
        return own;
#ifndef Q_OS_WIN
    // An installed program keeps its help files with its other data.
    const QString installed = QDir::cleanPath(own + QStringLiteral("/../share/orlo-stelvo"));
    if (QFileInfo::exists(installed + QStringLiteral("/helpme_gb.txt")))
        return installed;
#endif
    return own;
}
