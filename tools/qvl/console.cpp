/*
 * Console messages: tell writes one message to standard error in the local 8-bit encoding, and
 * shownPath and fileAndReason build the path text that messages hold.
 */
#include "console.h"

#include "i18n/stringtable.h"

#include <QDir>

#include <cstdio>

void tell(QString message)
{
    // Messages join lines with CR LF, as fileAndReason does.
    message.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    std::fputs((message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}

QString shownPath(const QString &path)
{
    if (path == QLatin1String("-"))
        return QStringLiteral("(standard output)");
    return QDir::toNativeSeparators(path);
}

QString fileAndReason(const QString &path, const QString &reason)
{
    return reason.isEmpty() ? shownPath(path) : shownPath(path) + QStringLiteral("\r\n") + reason;
}
