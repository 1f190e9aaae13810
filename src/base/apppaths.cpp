/*
 * Resolves the program's directories. The working directory is the program's own folder when a
 * file can really be created there, else the per-user data folder, made when missing; the file
 * dialogs fall back to the documents folder, then home. A test override is returned before the
 * cached choice.
 */
#include "base/apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
QString workingDirOverride;

bool canCreateFilesIn(const QString &dir)
{
    // QFileInfo::isWritable() ignores ACLs and read-only mounts; a real file tells.
    QTemporaryFile probe(dir + QStringLiteral("/.orlo-stelvo-probe-XXXXXX"));
    return probe.open();
}
} // namespace

namespace AppPaths {

QString programDir()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath());
}

QString workingDir()
{
    if (!workingDirOverride.isEmpty())
        return workingDirOverride;
    // Decided once per process, on the first call without an override; a later change of
    // permissions is not noticed.
    static const QString resolved = chooseWorkingDir(programDir(), dataDir());
    return resolved;
}

QString dataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString chooseWorkingDir(const QString &own, const QString &fallback)
{
    if (canCreateFilesIn(own))
        return QDir::cleanPath(own);
    QDir().mkpath(fallback);
    return QDir::cleanPath(fallback);
}

QString fileDialogDir()
{
    return chooseFileDialogDir(programDir(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString chooseFileDialogDir(const QString &own, const QString &documents)
{
    if (canCreateFilesIn(own))
        return QDir::cleanPath(own);
    return QFileInfo(documents).isDir() ? QDir::cleanPath(documents) : QDir::homePath();
}

void setWorkingDirForTesting(const QString &dir)
{
    workingDirOverride = QDir::cleanPath(dir);
}

} // namespace AppPaths
