#include "app/helpopener.h"

#include "app/apppaths.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

QString helpDirectory()
{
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

bool openHelpFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
#ifdef Q_OS_WIN
    return QProcess::startDetached(QStringLiteral("notepad.exe"), {QDir::toNativeSeparators(path)});
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}
