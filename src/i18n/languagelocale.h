#pragma once
// The locale of each language of the string table: numbers (and Qt's own
// texts) as readers of that language write them.
#include <QLocale>

QLocale languageLocale(qint16 langOffset);
