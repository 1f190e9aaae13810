#pragma once
// What both commands of orlo-stelvo-qvl say on the console, and in which language.

#include <QString>

#include <optional>

// One message on stderr, its CR LF line breaks as the console's.
void tell(QString message);

// A path as messages show it: native separators, "-" as the standard output.
QString shownPath(const QString &path);
// The path, and below it the system's reason when there is one.
QString fileAndReason(const QString &path, const QString &reason);

// The string-table offset for "en", "de", "es" or "it"; none for anything else.
std::optional<qint16> languageOffset(const QString &code);
// The offset of the system's language, English where none of the four fits.
qint16 systemLanguageOffset();
