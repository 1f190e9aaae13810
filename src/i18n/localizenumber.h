#pragma once
// The number rule of form localisation: which string-table number a design
// text (a Tag, a menu caption, a tool tip) stands for.
#include <QStringView>
#include <optional>

// The decimal number a text begins with (leading blanks skipped; a text that
// does not begin with a number gives 0).
double leadingNumber(QStringView text);

// The string-table number a design text names in the given language: the
// leading number plus the offset, rounded half to even, as a 32-bit integer.
// Empty when the text names none (its number is not above 0) or the sum does
// not fit 32 bits.
std::optional<qint32> localizedNumber(QStringView designText, qint16 langOffset);
