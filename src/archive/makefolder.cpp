/*
 * Creates a folder through std::filesystem, so that a failure carries the system's message.
 */
#include "archive/makefolder.h"

#include <QDir>

#include <filesystem>
#include <system_error>

QString makeFolder(const QString &folder)
{
    std::error_code error;
    std::filesystem::create_directories(QDir(folder).filesystemAbsolutePath(), error);
    return error ? QString::fromLocal8Bit(error.message()) : QString();
}
