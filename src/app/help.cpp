/*
 * Finds the help directory and the help file of the language in force, then hands the file to the
 * desktop's opener, with a HelpWindow as the fallback. A non-empty test override wins over every
 * lookup.
 */
#include "app/help.h"

#include "app/helpwindow.h"
#include "base/apppaths.h"
#include "base/appstate.h"
#include "i18n/stringtable.h"
#include "widgets/desktop.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString &directoryForTesting()
{
    // Function-local static shared by both testing functions; empty means no override.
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
    // helpme_gb.txt marks a directory as holding the help, since it is the file every unknown
    // offset falls back to.
    if (QFileInfo::exists(own + QStringLiteral("/helpme_gb.txt")))
        return own;
#ifndef Q_OS_WIN
    // An installed program keeps its help files with its other data.
    const QString installed = QDir::cleanPath(own + QStringLiteral("/../share/orlo-stelvo"));
    if (QFileInfo::exists(installed + QStringLiteral("/helpme_gb.txt")))
        return installed;
#endif
    // Neither place holds the file, so the program directory is returned anyway and showHelp
    // reports a path in it.
    return own;
}

QString helpFilePath(qint16 langOffset)
{
    QString name;
    switch (langOffset) {
    case OffsetGerman:
        name = QStringLiteral("helpme_de.txt");
        break;
    case OffsetSpanish:
        name = QStringLiteral("helpme_es.txt");
        break;
    case OffsetItalian:
        name = QStringLiteral("helpme_it.txt");
        break;
    // Covers English and any offset with no file of its own.
    default:
        name = QStringLiteral("helpme_gb.txt");
    }
    return helpDirectory() + QLatin1Char('/') + name;
}

void showHelp(QWidget &owner)
{
    const QString path = helpFilePath(appState().LangOffset);
    // isFile also rejects a directory of that name; the warning shows the path with native
    // separators.
    if (!QFileInfo(path).isFile()) {
        desktop().warning(&owner, ResText(1071), ResText(1088).arg(QDir::toNativeSeparators(path)));
        return;
    }
    // Without a program for text files the help is shown here.
    desktop().openExternally(path, owner, [&owner, path] {
        auto *window = new HelpWindow(path, &owner);
        window->show();
        window->activateWindow();
    });
}
