/*
 * Lays out two ElidedLabel children side by side by hand, without a layout. Each label reports a
 * full width and an essential width, share() divides the row between them, and arrange() sets both
 * geometries. A text change, a resize, or a font or style change each end in arrange(). Text
 * changes also call updateGeometry() so the status bar asks for the new sizeHint(). showDocument()
 * splits a file path so that only its folder can be shortened.
 */
#include "app/statuspanels.h"

#include "i18n/stringtable.h"
#include "widgets/elidedlabel.h"

#include <QDir>
#include <QEvent>
#include <QStyle>

#include <algorithm>

namespace {
struct Need
{
    int full = 0, essential = 0;
};

struct Widths
{
    int first = 0, second = 0;
};

// Splits `room` between two texts. Each first gets its essential width (the
// first text before the second); what is left goes to the shortenable parts
// evenly, so a short one stays whole and two long ones are cut alike.
Widths share(int room, Need first, Need second)
{
    // A widget narrower than the spacing leaves no room at all, rather than a negative one.
    room = std::max(0, room);
    const int left = room - first.essential - second.essential;
    // The essentials do not fit: panel 1 takes its essential width, capped at the room, and panel
    // 2 takes what is left. With room 25 and essentials 20 and 10, that gives 20 and 5.
    if (left < 0) {
        const int firstWidth = std::min(first.essential, room);
        return { firstWidth, room - firstWidth };
    }
    const int firstPart = first.full - first.essential;
    const int secondPart = second.full - second.essential;
    // Panel 1 receives room minus panel 2's width, so the odd pixel and any room beyond both full
    // widths go to it. Example: room 100, essentials 20 and 10, full widths 60 and 50. Then left
    // is 70 and each shortenable part is 40. Neither fits whole beside half of 70, so panel 2 gets
    // 35 and is 45 wide, and panel 1 is 55 wide.
    int secondShare = left / 2;
    if (firstPart + secondPart <= left)
        secondShare = secondPart;
    else if (secondPart < left / 2)
        secondShare = secondPart;
    else if (firstPart < left - left / 2)
        secondShare = left - firstPart;
    const int secondWidth = second.essential + secondShare;
    return { room - secondWidth, secondWidth };
}
} // namespace

StatusPanels::StatusPanels(QWidget *parent)
    : QWidget(parent)
    , m_document(new ElidedLabel(this))
    , m_port(new ElidedLabel(this))
{
    m_document->setObjectName(QStringLiteral("sbPanel1"));
    m_port->setObjectName(QStringLiteral("sbPanel2"));
    // The status bar may give any width; arrange() shortens the middles to fit it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void StatusPanels::showDocument(const DocumentState::Panel &panel)
{
    if (!panel.isFile) {
        setDocument(panel.text, {}, {});
        return;
    }
    // Either '/' or the native separator ends the folder. A cut at 0, as in "/name", gives no
    // folder and leaves the whole text in the tail.
    const qsizetype cut = std::max(panel.text.lastIndexOf(QLatin1Char('/')), panel.text.lastIndexOf(QDir::separator()));
    const QString folder = cut > 0 ? panel.text.left(cut) : QString();
    // The tail starts at the separator, so the folder never contains it.
    QString head, tail = panel.text.mid(folder.size());
    if (panel.fileEdited) {
        // The part of the marker before "%1" becomes the head, and the part after it follows the
        // file name, so the path sits where "%1" stood.
        const QString marker = ResText(1120); // "Not saved: %1"
        const qsizetype at = marker.indexOf(QStringLiteral("%1"));
        head = marker.left(at);
        tail += marker.mid(at + 2);
    }
    setDocument(head, folder, tail);
}

void StatusPanels::setDocument(const QString &head, const QString &middle, const QString &tail)
{
    m_document->setFullText(head, middle, tail);
    updateGeometry();
    arrange();
}

void StatusPanels::setPort(const QString &head, const QString &middle, const QString &tail)
{
    m_port->setFullText(head, middle, tail);
    updateGeometry();
    arrange();
}

QString StatusPanels::documentText() const
{
    return m_document->fullText();
}

QString StatusPanels::portText() const
{
    return m_port->fullText();
}

int StatusPanels::spacing() const
{
    // A negative metric counts as no spacing.
    return std::max(0, style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
}

QSize StatusPanels::sizeHint() const
{
    return { m_document->fullWidth() + spacing() + m_port->fullWidth(),
        std::max(m_document->sizeHint().height(), m_port->sizeHint().height()) };
}

QSize StatusPanels::minimumSizeHint() const
{
    // A minimum width of 0 lets the status bar squeeze both panels to nothing.
    return { 0, std::max(m_document->minimumSizeHint().height(), m_port->minimumSizeHint().height()) };
}

void StatusPanels::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void StatusPanels::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The labels' widths depend on the font and style, so a change of either rearranges them.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        arrange();
}

void StatusPanels::arrange()
{
    const Widths widths = share(width() - spacing(), { m_document->fullWidth(), m_document->essentialWidth() },
        { m_port->fullWidth(), m_port->essentialWidth() });
    m_document->setGeometry(0, 0, widths.first, height());
    // Panel 2 hugs the right edge; any spare room lies between the two panels.
    m_port->setGeometry(width() - widths.second, 0, widths.second, height());
}
