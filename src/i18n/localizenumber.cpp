/*
 * Parses the decimal number at the start of a design text by hand, with no locale, and turns it
 * into a string-table number for a language. For example, "  1082 Open" gives 1082, or 2082 with
 * the German offset. With offset 0, "12.5" rounds to 12 and "13.5" to 14.
 */
#include "i18n/localizenumber.h"

#include <cmath>
#include <limits>

namespace {
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

double leadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    double sign = 1.0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        if (text[i] == QLatin1Char('-'))
            sign = -1.0;
        ++i;
    }
    double value = 0.0;
    // Digits build up as a double, so a very long run of digits reaches infinity rather than
    // wrapping, and localizedNumber then rejects it.
    for (; i < text.size() && isDigit(text[i]); ++i)
        value = value * 10.0 + text[i].digitValue();
    // A lone sign or a lone "." reads no digits and gives 0.
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        double scale = 0.1;
        for (++i; i < text.size() && isDigit(text[i]); ++i, scale /= 10.0)
            value += text[i].digitValue() * scale;
    }
    return sign * value;
}

std::optional<qint32> localizedNumber(QStringView designText, qint16 langOffset)
{
    const double number = leadingNumber(designText);
    // Zero, negative numbers and NaN all fail this test.
    if (!(number > 0.0))
        return std::nullopt;
    // std::nearbyint rounds half to even in the default rounding mode.
    const double rounded = std::nearbyint(number + langOffset);
    // A sum beyond qint32's largest value gives no number instead of a wrapped one.
    if (!std::isfinite(rounded) || rounded > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(rounded);
}
