#include "i18n/qttranslations.h"

#include "i18n/stringtable.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
QLocale localeFor(qint16 langOffset)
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
} // namespace

bool installQtTranslations(qint16 langOffset)
{
    if (langOffset == OffsetEnglish)
        return false;
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(localeFor(langOffset), QStringLiteral("qtbase"), QStringLiteral("_"), dir)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
