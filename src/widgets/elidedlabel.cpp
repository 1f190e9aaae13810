/*
 * Works out what the label shows from its three parts. setFullText and each resize call
 * showElided, which tries the whole text first, then head and tail whole with the middle shortened
 * to fit, and last the whole text cut at its end. sizeHint asks for the whole text's width, while
 * the minimum width is zero, so a layout may shrink the label as far as it likes.
 */
#include "widgets/elidedlabel.h"

#include <QResizeEvent>

namespace {
const QString Ellipsis(QChar(0x2026));
}

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    // An ignored width lets layouts give the label less than its hint; showElided makes the text
    // fit whatever width it gets.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::setFullText(const QString &head, const QString &middle, const QString &tail)
{
    m_head = head;
    m_middle = middle;
    m_tail = tail;
    setToolTip(fullText());
    showElided();
    updateGeometry();
}

int ElidedLabel::chrome() const
{
    const QMargins margins = contentsMargins();
    // The space around the text on both sides; a negative indent, which QLabel uses for its
    // automatic indent, counts as none.
    return margins.left() + margins.right() + 2 * margin() + 2 * std::max(0, indent());
}

int ElidedLabel::fullWidth() const
{
    return fontMetrics().horizontalAdvance(fullText()) + chrome();
}

int ElidedLabel::essentialWidth() const
{
    const QString essential = m_middle.isEmpty() ? m_head + m_tail : m_head + Ellipsis + m_tail;
    return fontMetrics().horizontalAdvance(essential) + chrome();
}

QSize ElidedLabel::sizeHint() const
{
    return { fullWidth(), QLabel::sizeHint().height() };
}

QSize ElidedLabel::minimumSizeHint() const
{
    return { 0, QLabel::minimumSizeHint().height() };
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    showElided();
}

void ElidedLabel::showElided()
{
    const QFontMetrics metrics = fontMetrics();
    const int room = std::max(0, width() - chrome());
    const QString whole = fullText();
    if (metrics.horizontalAdvance(whole) <= room) {
        setText(whole);
        return;
    }
    if (essentialWidth() - chrome() <= room) {
        // Kerning across the joins may add a pixel: shorten until it fits.
        for (int middleRoom = room - metrics.horizontalAdvance(m_head + m_tail); middleRoom >= 0; --middleRoom) {
            QString middle = metrics.elidedText(m_middle, Qt::ElideMiddle, middleRoom);
            if (middle.isEmpty())
                middle = Ellipsis;
            const QString shown = m_head + middle + m_tail;
            if (metrics.horizontalAdvance(shown) <= room) {
                setText(shown);
                return;
            }
        }
    }
    // Reached when even head, ellipsis and tail do not fit, or when no shortened middle fitted.
    setText(metrics.elidedText(whole, Qt::ElideRight, room));
}
