#pragma once
// Puts pages of body lines on a printing surface. Every page carries a header
// (bold italic 10 pt at X 1100, Y 550), a footer (bold italic 8 pt, 1440 above
// the bottom of the sheet) and its body lines from Y 1100, all in "Courier New".
#include "printing/pagination.h"
#include "printing/printingsurface.h"

#include <functional>

namespace PageLayout {
inline constexpr int Margin = 1100; // X of every line, Y of the first body line
inline constexpr int HeaderY = Margin / 2;
inline constexpr int FooterRise = 1440; // from the bottom of the sheet
inline constexpr int HeaderPoints = 10;
inline constexpr int FooterPoints = 8;
inline constexpr int BodyPoints = 10;
QString fontName();
} // namespace PageLayout

enum class PagesPrinted { Done, NotStarted, Failed };

// Begins the document, prints every page and ends the document. header gives
// the header text of the page being begun; it is asked afresh for each page.
PagesPrinted printPages(PrintingSurface &surface, const PrintTarget &target, const QList<PageBody> &pages,
    const std::function<QString()> &header);

// The distance from one body line to the next: the font's line height, closed
// up where 66 such lines would run into the footer of the sheet (as 10 pt
// Courier does on A4 and Letter) so that the 66th line ends at the footer's
// top at the latest, but never closer than the font's size.
qreal bodyLinePitch(qreal lineHeight, qreal pageHeight, int fontPoints);
