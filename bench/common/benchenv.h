#pragma once
// Keeps a benchmark away from the user's settings and working file, and
// makes it run without a display.
#include "base/apppaths.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

class BenchEnvironment
{
public:
    // Before the application object exists.
    BenchEnvironment()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QString runtime = m_root.filePath(QStringLiteral("runtime"));
            QDir().mkpath(runtime);
            QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        }
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_root.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_root.path());
        AppPaths::setWorkingDirForTesting(m_root.path());
    }
    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
};
