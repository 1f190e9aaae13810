#include "app/helpopener.h"

#include "app/apppaths.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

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

namespace {
std::function<bool(const QString &)> &openerForTesting()
{
    static std::function<bool(const QString &)> opener;
    return opener;
}
} // namespace

void setHelpOpenerForTesting(std::function<bool(const QString &)> opener)
{
    openerForTesting() = std::move(opener);
}

bool openHelpFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    if (openerForTesting())
        return openerForTesting()(path);
#ifdef Q_OS_WIN
    return QProcess::startDetached(QStringLiteral("notepad.exe"), {QDir::toNativeSeparators(path)});
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}
