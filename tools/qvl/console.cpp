#include "console.h"

#include "i18n/stringtable.h"

#include <QDir>
#include <QLocale>

#include <cstdio>

void tell(QString message)
{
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

std::optional<qint16> languageOffset(const QString &code)
{
    const QString lower = code.toLower();
    if (lower == QLatin1String("en"))
        return OffsetEnglish;
    if (lower == QLatin1String("de"))
        return OffsetGerman;
    if (lower == QLatin1String("es"))
        return OffsetSpanish;
    if (lower == QLatin1String("it"))
        return OffsetItalian;
    return std::nullopt;
}

qint16 systemLanguageOffset()
{
    const QString code = QLocale::languageToCode(QLocale::system().language());
    return languageOffset(code).value_or(OffsetEnglish);
}
