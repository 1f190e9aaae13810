#pragma once
// Measures in the design are twips, 1440 to the inch.
#include <QtMath>

inline constexpr int TwipsPerInch = 1440;

inline int twipsToPixels(int twips, qreal dotsPerInch)
{
    return qRound(twips * dotsPerInch / TwipsPerInch);
}

inline int pixelsToTwips(int pixels, qreal dotsPerInch)
{
    return qRound(pixels * TwipsPerInch / dotsPerInch);
}
