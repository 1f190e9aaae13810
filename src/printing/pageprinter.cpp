#include "printing/pageprinter.h"

#include "documents/cp1252.h"
#include "printing/pagetexts.h"

#include <algorithm>

using namespace PageLayout;

namespace {
constexpr int TwipsPerPoint = 20;
constexpr qreal GlyphRounding = 1;

void printAt(PrintingSurface &surface, qreal y, const QString &text)
{
    surface.setX(Margin);
    surface.setY(y);
    surface.printLine(text);
}

void printHeaderAndFooter(PrintingSurface &surface, const QString &header)
{
    surface.setFont({ fontName(), HeaderPoints, true, true });
    printAt(surface, HeaderY, header);
    surface.setFont({ fontName(), FooterPoints, true, true });
    printAt(surface, surface.pageHeight() - FooterRise, pageFooter(surface.pageNumber()));
}

void printBody(PrintingSurface &surface, const PageBody &body)
{
    surface.setFont({ fontName(), BodyPoints, false, false });
    const qreal pitch = bodyLinePitch(surface.lineHeight(), surface.pageHeight(), BodyPoints);
    for (qsizetype n = 0; n < body.size(); ++n)
        printAt(surface, Margin + n * pitch, fromCp1252(body[n]));
}
} // namespace

QString PageLayout::fontName()
{
    return QStringLiteral("Courier New");
}

qreal bodyLinePitch(qreal lineHeight, qreal pageHeight, int fontPoints)
{
    // The last line's whole box, not only its top, must end above the footer:
    // 65 steps and one line height fill the room at most. Glyphs are placed on
    // whole twips, which moves the last line and the footer by up to half a
    // twip each: one twip stays free for that.
    const qreal room = pageHeight - FooterRise - Margin - GlyphRounding;
    const qreal closedUp = (room - lineHeight) / (MaxBodyLinesPerPage - 1);
    return std::min(lineHeight, std::max(closedUp, qreal(fontPoints * TwipsPerPoint)));
}

PagesPrinted printPages(PrintingSurface &surface, const PrintTarget &target, const QList<PageBody> &pages,
    const std::function<QString()> &header)
{
    if (pages.isEmpty())
        return PagesPrinted::Done;
    if (!surface.beginDocument(target))
        return PagesPrinted::NotStarted;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            surface.newPage();
        printHeaderAndFooter(surface, header());
        printBody(surface, pages[i]);
    }
    return surface.endDocument() ? PagesPrinted::Done : PagesPrinted::Failed;
}
