#pragma once
// Creates a folder with every missing parent. QDir::mkpath tells only
// whether it worked; the user is told why it did not.
#include <QString>

// Empty when the folder is there afterwards, otherwise the system's reason.
QString makeFolder(const QString &folder);
