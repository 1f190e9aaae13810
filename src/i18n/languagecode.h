#pragma once
// The language a command-line program speaks: given as "de", "en", "es" or
// "it", or taken from the system, English where it is none of the four.
#include <QString>

#include <optional>

// The string-table offset for "en", "de", "es" or "it" in any case; none for anything else.
std::optional<qint16> languageOffset(const QString &code);
// The offset of the system's language, English where none of the four fits.
qint16 systemLanguageOffset();
