#pragma once
// What both commands of orlo-stelvo-qvl say on the console, and in which language.

#include "i18n/languagecode.h"

#include <QString>

#include <optional>

// One message on stderr, its CR LF line breaks as the console's.
void tell(QString message);

// A path as messages show it: native separators, "-" as the standard output.
QString shownPath(const QString &path);
// The path, and below it the system's reason when there is one.
QString fileAndReason(const QString &path, const QString &reason);
