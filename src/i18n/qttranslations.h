#pragma once
// Qt's own texts (message box buttons, file dialogs) in the chosen language.
#include <QtGlobal>

// Loads Qt's translations for the language of the given offset; English needs
// none. Returns whether a translation was installed.
bool installQtTranslations(qint16 langOffset);
