/*
 * Picks a fixed language and country locale for each string-table offset. Any other offset,
 * English included, gets US English.
 */
#include "i18n/languagelocale.h"

#include "i18n/stringtable.h"

QLocale languageLocale(qint16 langOffset)
{
    switch (langOffset) {
    case OffsetGerman:
        return QLocale(QLocale::German, QLocale::Germany);
    case OffsetSpanish:
        return QLocale(QLocale::Spanish, QLocale::Spain);
    case OffsetItalian:
        return QLocale(QLocale::Italian, QLocale::Italy);
    default:
        return QLocale(QLocale::English, QLocale::UnitedStates);
    }
}
