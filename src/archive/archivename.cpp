/*
 * Turns a port name and an end time into an archive file name, keeping only characters both
 * Windows and Linux allow.
 */
#include "archive/archivename.h"

namespace {
bool allowedInFileName(QChar c)
{
    // Windows refuses these and the control characters; Linux refuses "/".
    static const QString Reserved = QStringLiteral("<>:\"/\\|?*");
    // Code points below 32, and 127, are control characters.
    return c.unicode() >= 32 && c.unicode() != 127 && !Reserved.contains(c);
}

bool trimmedAway(QChar c)
{
    return c == QLatin1Char('_') || c == QLatin1Char('.') || c.isSpace();
}
} // namespace

QString fileNamePart(const QString &port)
{
    QString part;
    for (const QChar c : port) {
        if (allowedInFileName(c))
            part += c;
        else if (!part.endsWith(QLatin1Char('_')))
            part += QLatin1Char('_');
    }
    qsizetype first = 0, last = part.size();
    while (first < last && trimmedAway(part[first]))
        ++first;
    while (last > first && trimmedAway(part[last - 1]))
        --last;
    part = part.mid(first, last - first);
    // A port with nothing left after trimming, such as "" or "...", is named "port".
    return part.isEmpty() ? QStringLiteral("port") : part;
}

QString archiveFileName(const QDateTime &end, const QString &port, int counter)
{
    QString name = end.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QLatin1Char('_') + fileNamePart(port);
    // A counter of 1 or less gives the plain name.
    if (counter > 1)
        name += QLatin1Char('_') + QString::number(counter);
    return name + QStringLiteral(".qvl");
}
