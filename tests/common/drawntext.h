#pragma once
// Where a widget's style draws a line of text, and the ink of that text:
// for checks that a text shows whole (descenders included) and sits where
// it should. The style lays a line of the font's height into the text area
// by the alignment and puts the baseline at the font's ascent.
#include <QFontMetricsF>
#include <QRectF>
#include <QStyle>
#include <QWidget>

struct DrawnText
{
    QRectF line; // the line box: ascent and descent of the font
    QRectF ink; // the pixels the glyphs cover
};

// area and the result are in the widget's coordinates.
inline DrawnText drawnText(const QWidget &widget, const QRect &area, Qt::Alignment alignment, const QString &text)
{
    const QFontMetricsF metrics(widget.font());
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    const Qt::Alignment visual = QStyle::visualAlignment(widget.layoutDirection(), alignment);
    QPointF topLeft(area.left(), area.top());
    if (visual & Qt::AlignRight)
        topLeft.setX(area.left() + area.width() - size.width());
    else if (visual & Qt::AlignHCenter)
        topLeft.setX(area.left() + (area.width() - size.width()) / 2);
    if (visual & Qt::AlignBottom)
        topLeft.setY(area.top() + area.height() - size.height());
    else if (visual & Qt::AlignVCenter)
        topLeft.setY(area.top() + (area.height() - size.height()) / 2);
    const QRectF line(topLeft, size);
    return { line, metrics.tightBoundingRect(text).translated(line.left(), line.top() + metrics.ascent()) };
}

// Whether the text shows whole in area: the line box (a text whose line does
// not fit is clipped to the area) and the glyphs' ink, bar the hundredths of
// a pixel that a first glyph may stand out to the left of the line.
inline bool showsWhole(const DrawnText &text, const QRect &area)
{
    const QRectF room(area);
    return text.line.top() >= room.top() && text.line.bottom() <= room.bottom() && text.ink.top() >= room.top()
        && text.ink.bottom() <= room.bottom() && text.ink.right() <= room.right();
}

// For a failure message: the line, the ink and the area, top to bottom.
inline QString describe(const DrawnText &text, const QRect &area)
{
    return QStringLiteral("line %1 to %2, ink %3 to %4 (right %5) in %6 to %7 (right %8)")
        .arg(text.line.top())
        .arg(text.line.bottom())
        .arg(text.ink.top())
        .arg(text.ink.bottom())
        .arg(text.ink.right())
        .arg(QRectF(area).top())
        .arg(QRectF(area).bottom())
        .arg(QRectF(area).right());
}
