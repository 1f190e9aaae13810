#pragma once
// What both commands of orlo-stelvo-qvl say on the console, and in which language.

#include <QString>

#include <optional>

// One message on stderr, its CR LF line breaks as the console's.
void tell(QString message);

// The string-table offset for "en", "de", "es" or "it"; none for anything else.
std::optional<qint16> languageOffset(const QString &code);
// The offset of the system's language, English where none of the four fits.
qint16 systemLanguageOffset();
