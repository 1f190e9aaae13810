#include "documents/directfile.h"

#include <QFile>

#include <io.h>

// Windows has neither FIFOs in the file system nor devices that wait in
// opening; Qt's own open() serves.
bool openDirectly(QFile &file, const QString &path, WhenNoReader, QString &error)
{
    file.setFileName(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    error = file.errorString();
    return false;
}

bool isTerminal(int descriptor)
{
    return ::_isatty(descriptor) != 0;
}
