/*
 * Maps two-letter language codes, in any letter case, to string-table offsets. Maps the system
 * locale's language the same way, falling back to English.
 */
#include "i18n/languagecode.h"

#include "i18n/stringtable.h"

#include <QLocale>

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
    // languageToCode gives the ISO 639 code, so a system language such as French ("fr") finds no
    // offset and gets English.
    const QString code = QLocale::languageToCode(QLocale::system().language());
    return languageOffset(code).value_or(OffsetEnglish);
}
