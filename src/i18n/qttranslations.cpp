/*
 * Installs Qt's own qtbase translation for the chosen language from Qt's translations directory.
 * The translator is parented to the application object, so it lives as long as the application.
 */
#include "i18n/qttranslations.h"

#include "i18n/languagelocale.h"
#include "i18n/stringtable.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installQtTranslations(qint16 langOffset)
{
    if (langOffset == OffsetEnglish)
        return false;
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // load tries file names built from the locale, such as qtbase_de_DE and then qtbase_de, in the
    // given directory.
    if (!translator->load(languageLocale(langOffset), QStringLiteral("qtbase"), QStringLiteral("_"), dir)) {
        // On failure the translator is deleted at once rather than left as an unused child of the
        // application.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
