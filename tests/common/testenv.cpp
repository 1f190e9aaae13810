#include "testenv.h"

#include "base/apppaths.h"
#include "base/regexthreads.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <memory>

namespace {
// Removed with everything in it when the test process ends.
std::unique_ptr<QTemporaryDir> rootDir;
}

void TestEnvironment::isolate()
{
    keepRegexMatchingOffThreadStorage();
    rootDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orlo-test-XXXXXX"));
    const QString root = rootDir->path();
    for (const char *sub : { "config", "data", "runtime", "work" })
        QDir(root).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(
        root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Before the application object exists, so that QStandardPaths and
    // QSettings (and any child process) see them.
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + QStringLiteral("/config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root + QStringLiteral("/config"));
    AppPaths::setWorkingDirForTesting(root + QStringLiteral("/work"));
}

QString TestEnvironment::root()
{
    return rootDir ? rootDir->path() : QString();
}

void TestEnvironment::clearSettings()
{
    QSettings(
        QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orlo-Stelvo"), QStringLiteral("Orlo-Stelvo"))
        .clear();
}
