#include "documents/findbar.h"
#include "ui_findbar.h"

#include "base/appstate.h"
#include "documents/protocolview.h"
#include "i18n/languagelocale.h"
#include "i18n/localizeform.h"
#include "i18n/stringtable.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTextBlock>
#include <QTimer>

namespace {
// A slice of the count: the text scanned between two looks at the clock, and
// the time after which the window gets its events again.
constexpr qsizetype SliceCharacters = 64 * 1024;
constexpr int SliceMilliseconds = 4;
// The view's text is taken for a recount in parts this long, between two
// looks at the clock too: the whole of a 10 MB protocol at once would hold
// up the window for tens of milliseconds on a slow machine.
constexpr qsizetype TakeCharacters = 256 * 1024;
// Typing in the view counts afresh once the keys rest this long.
constexpr int RecountDelay = 250;
// More than a screen can show: a pathological line of megabytes stays quick.
constexpr int MaxHighlights = 5000;

QTextCharFormat highlightFormat(bool current)
{
    QTextCharFormat format;
    format.setBackground(current ? QColor(255, 150, 50) : QColor(255, 230, 110));
    format.setForeground(Qt::black);
    return format;
}

QTextCursor selectionOf(QTextDocument *document, qsizetype position, qsizetype length)
{
    QTextCursor cursor(document);
    cursor.setPosition(int(position));
    cursor.setPosition(int(position + length), QTextCursor::KeepAnchor);
    return cursor;
}
} // namespace

FindBar::FindBar(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::FindBar>())
{
    m_ui->setupUi(this);
    LocalizeForm(*this);
    m_ui->cmdPrevious->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    m_ui->cmdNext->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    m_ui->cmdClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    // The buttons show pictures; screen readers announce their tool tips.
    for (QPushButton *button : { m_ui->cmdPrevious, m_ui->cmdNext, m_ui->cmdClose })
        button->setAccessibleName(button->toolTip());
    m_ui->txtFind->installEventFilter(this);

    m_sliceTimer = new QTimer(this);
    m_sliceTimer->setSingleShot(true);
    m_sliceTimer->setInterval(0);
    connect(m_sliceTimer, &QTimer::timeout, this, &FindBar::countSlice);
    m_recountTimer = new QTimer(this);
    m_recountTimer->setSingleShot(true);
    m_recountTimer->setInterval(RecountDelay);
    connect(m_recountTimer, &QTimer::timeout, this, &FindBar::startCount);
    // Scrolling, resizing and selecting ask often; the highlights follow once.
    m_highlightTimer = new QTimer(this);
    m_highlightTimer->setSingleShot(true);
    m_highlightTimer->setInterval(0);
    connect(m_highlightTimer, &QTimer::timeout, this, &FindBar::highlightVisibleMatches);

    connect(m_ui->txtFind, &QLineEdit::textChanged, this, &FindBar::txtFind_Change);
    connect(m_ui->chkMatchCase, &QCheckBox::toggled, this, &FindBar::chkMatchCase_Click);
    connect(m_ui->cmdNext, &QPushButton::clicked, this, &FindBar::cmdNext_Click);
    connect(m_ui->cmdPrevious, &QPushButton::clicked, this, &FindBar::cmdPrevious_Click);
    connect(m_ui->cmdClose, &QPushButton::clicked, this, &FindBar::cmdClose_Click);
    hide();
}

FindBar::~FindBar() = default;

void FindBar::attach(ProtocolView &view)
{
    m_view = &view;
    // The keys work in the view and in the bar, and nowhere else.
    for (QWidget *scope : { static_cast<QWidget *>(&view), static_cast<QWidget *>(this) }) {
        addKey(*scope, QKeySequence(Qt::CTRL | Qt::Key_F), &FindBar::open);
        addKey(*scope, QKeySequence(Qt::Key_F3), &FindBar::findNext);
        addKey(*scope, QKeySequence(Qt::SHIFT | Qt::Key_F3), &FindBar::findPrevious);
    }
    connect(&view, &ProtocolView::findRequested, this, &FindBar::open);
    connect(view.document(), &QTextDocument::contentsChange, this, &FindBar::viewTextChanged);
    connect(&view, &QPlainTextEdit::cursorPositionChanged, this, &FindBar::viewCursorMoved);
    connect(view.verticalScrollBar(), &QScrollBar::valueChanged, m_highlightTimer, qOverload<>(&QTimer::start));
    m_viewport = view.viewport();
    view.viewport()->installEventFilter(this);
}

void FindBar::addKey(QWidget &scope, const QKeySequence &key, void (FindBar::*action)())
{
    auto *shortcut = new QShortcut(key, &scope);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, action);
}

void FindBar::open()
{
    const QTextCursor cursor = m_view->textCursor();
    const QString selected = cursor.selectedText();
    const bool oneLine = !selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)
        && !selected.contains(QChar::LineSeparator);
    const bool wasHidden = isHidden();
    m_anchor = cursor.selectionStart();
    show();
    if (oneLine && selected != m_ui->txtFind->text())
        m_ui->txtFind->setText(selected); // searches
    else if (wasHidden)
        searchFromAnchor();
    m_ui->txtFind->setFocus(Qt::ShortcutFocusReason);
    m_ui->txtFind->selectAll();
}

void FindBar::findNext()
{
    step(true);
}

void FindBar::findPrevious()
{
    step(false);
}

QString FindBar::countText() const
{
    return m_ui->lblStatus->text();
}

QString FindBar::wrapText() const
{
    return m_ui->lblWrapped->text();
}

void FindBar::txtFind_Change()
{
    searchFromAnchor();
}

void FindBar::chkMatchCase_Click()
{
    searchFromAnchor();
}

void FindBar::cmdNext_Click()
{
    findNext();
}

void FindBar::cmdPrevious_Click()
{
    findPrevious();
}

void FindBar::cmdClose_Click()
{
    hide();
    m_sliceTimer->stop();
    m_recountTimer->stop();
    m_count = {};
    showWrap(Wrap::None);
    highlightVisibleMatches(); // none, with the bar closed
    m_view->setFocus(Qt::OtherFocusReason);
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        cmdClose_Click();
    else
        QWidget::keyPressEvent(event);
}

void FindBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeRows();
}

void FindBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    arrangeRows();
}

// One row where the search and its status fit side by side; in a narrower
// window the status goes under the search, so that its texts stay whole.
void FindBar::arrangeRows()
{
    const bool oneRow = width() >= oneRowWidth();
    const auto direction = oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_ui->barLayout->direction() == direction)
        return;
    m_ui->barLayout->setDirection(direction);
    // Close stays at the right end of the first row.
    (oneRow ? m_ui->searchRow : m_ui->statusRow)->removeWidget(m_ui->cmdClose);
    (oneRow ? m_ui->statusRow : m_ui->searchRow)->addWidget(m_ui->cmdClose);
}

// The width of one row with the longest status the bar shows.
int FindBar::oneRowWidth() const
{
    const QFontMetrics metrics = m_ui->lblStatus->fontMetrics();
    const QString longCount = ResText(1295).arg(QStringLiteral("9,999"), QStringLiteral("9,999"));
    int status = 0;
    for (const QString &text : { longCount, ResText(1296), ResText(1297) })
        status = std::max(status, metrics.horizontalAdvance(text));
    const int note = std::max(metrics.horizontalAdvance(ResText(1298)), metrics.horizontalAdvance(ResText(1299)));
    int controls = 0;
    for (const QWidget *control : std::initializer_list<const QWidget *> {
             m_ui->lblFind, m_ui->txtFind, m_ui->cmdPrevious, m_ui->cmdNext, m_ui->chkMatchCase, m_ui->cmdClose })
        controls += control->sizeHint().width();
    const QMargins margins = m_ui->barLayout->contentsMargins();
    return margins.left() + controls + status + note + 7 * m_ui->searchRow->spacing() + margins.right();
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->txtFind && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The box's own action: the next match, with Shift the previous one.
            step(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    if (watched == m_viewport && event->type() == QEvent::Resize)
        m_highlightTimer->start();
    return QWidget::eventFilter(watched, event);
}

// Typing in the box looks from where the search began, so that each letter
// narrows the match in place instead of moving on.
void FindBar::searchFromAnchor()
{
    const auto caseSensitivity = m_ui->chkMatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    m_query = shownQuery({ m_ui->txtFind->text(), caseSensitivity });
    showWrap(Wrap::None);
    m_highlightTimer->start();
    if (m_query.isEmpty()) {
        m_count = {};
        showStatus();
        return;
    }
    const auto match = findForward(shownViewText(), m_query, m_anchor);
    if (!match) {
        // That search went through the whole text: there is nothing to count.
        QTextCursor cursor = m_view->textCursor();
        cursor.setPosition(std::min(m_anchor, m_view->document()->characterCount() - 1));
        m_selecting = true;
        m_view->setTextCursor(cursor);
        m_selecting = false;
        m_count = MatchScan(QString(), m_query);
        showStatus();
        return;
    }
    select(*match);
    showWrap(match->wrapped ? Wrap::FromTop : Wrap::None);
    startCount();
}

void FindBar::step(bool forward)
{
    if (m_query.isEmpty()) {
        open();
        return;
    }
    const QTextCursor cursor = m_view->textCursor();
    const qsizetype from = forward ? cursor.selectionEnd() : cursor.selectionStart();
    std::optional<FoundMatch> match;
    if (countIsCurrent() && m_count.isDone())
        match = forward ? m_count.next(from) : m_count.previous(from);
    else
        match = forward ? findForward(shownViewText(), m_query, from) : findBackward(shownViewText(), m_query, from);
    if (match) {
        select(*match);
        m_anchor = int(match->position);
    }
    showWrap(!match || !match->wrapped ? Wrap::None : forward ? Wrap::FromTop : Wrap::FromBottom);
    showStatus();
}

void FindBar::select(const FoundMatch &match)
{
    const auto [shownBegin, shownEnd] = m_view->visibleRange();
    const bool inSight = match.position >= shownBegin && match.position + match.length <= shownEnd;
    m_selecting = true;
    m_view->selectFound(selectionOf(m_view->document(), match.position, match.length));
    m_selecting = false;
    // A match far away is shown in the middle of the view, with its context.
    if (inSight)
        m_view->ensureCursorVisible();
    else
        m_view->centerCursor();
    m_highlightTimer->start();
}

const QString &FindBar::shownViewText()
{
    takeViewText(-1);
    return m_viewText;
}

// Takes `characters` more of the view's text (all of the rest when negative),
// as toRawText() gives it; true once the whole is taken.
bool FindBar::takeViewText(qsizetype characters)
{
    if (m_viewTextTaken)
        return true;
    QTextDocument *document = m_view->document();
    const int length = document->characterCount() - 1; // without the last block's end
    if (m_viewTextEnd == 0)
        m_viewText.reserve(length);
    const int end = characters < 0 ? length : int(std::min<qsizetype>(length, m_viewTextEnd + characters));
    if (end > m_viewTextEnd) {
        QTextCursor part(document);
        part.setPosition(m_viewTextEnd);
        part.setPosition(end, QTextCursor::KeepAnchor);
        m_viewText += shownText(part.selectedText());
        m_viewTextEnd = end;
    }
    m_viewTextTaken = m_viewTextEnd >= length;
    return m_viewTextTaken;
}

bool FindBar::countIsCurrent() const
{
    return !m_query.isEmpty() && m_count.query() == m_query;
}

void FindBar::startCount()
{
    m_recountTimer->stop();
    m_count = {};
    countSlice(); // a short text is counted before the window shows anything
}

void FindBar::countSlice()
{
    QElapsedTimer clock;
    clock.start();
    if (!countIsCurrent()) {
        while (!takeViewText(TakeCharacters)) {
            if (clock.elapsed() >= SliceMilliseconds) {
                m_sliceTimer->start();
                showStatus();
                return;
            }
        }
        m_count = MatchScan(m_viewText, m_query);
    }
    while (!m_count.scan(SliceCharacters)) {
        if (clock.elapsed() >= SliceMilliseconds) {
            m_sliceTimer->start();
            showStatus();
            return;
        }
    }
    showStatus();
}

void FindBar::viewTextChanged()
{
    // The count and the taken text no longer fit the view's text.
    m_viewText.clear();
    m_viewTextEnd = 0;
    m_viewTextTaken = false;
    m_count = {};
    m_sliceTimer->stop();
    if (isHidden() || m_query.isEmpty())
        return;
    m_recountTimer->start();
    showStatus();
    m_highlightTimer->start();
}

void FindBar::viewCursorMoved()
{
    if (m_selecting)
        return;
    m_anchor = m_view->textCursor().selectionStart();
    if (isHidden())
        return;
    showStatus(); // a cursor off the matches is no match's number
    m_highlightTimer->start();
}

void FindBar::showStatus()
{
    QString text;
    if (m_query.isEmpty()) {
        // nothing to tell
    } else if (!countIsCurrent() || !m_count.isDone()) {
        text = ResText(1297);
    } else if (m_count.count() == 0) {
        text = ResText(1296);
    } else {
        const QTextCursor cursor = m_view->textCursor();
        const bool onAMatch = cursor.selectionEnd() - cursor.selectionStart() == m_query.text.size();
        const auto index = onAMatch ? m_count.indexAt(cursor.selectionStart()) : std::nullopt;
        const QLocale locale = languageLocale(appState().LangOffset);
        text = ResText(1295).arg(
            index ? locale.toString(*index + 1) : QStringLiteral("?"), locale.toString(m_count.count()));
    }
    m_ui->lblStatus->setText(text);
}

void FindBar::showWrap(Wrap wrap)
{
    const QString note = wrap == Wrap::FromTop ? ResText(1298) : wrap == Wrap::FromBottom ? ResText(1299) : QString();
    m_ui->lblWrapped->setText(note);
    m_ui->lblWrapped->setToolTip(note);
}

// Only the matches in sight are marked: a view holds a few thousand
// characters, a protocol millions.
void FindBar::highlightVisibleMatches()
{
    QList<QTextEdit::ExtraSelection> marks;
    if (!isHidden() && !m_query.isEmpty()) {
        const auto [begin, end] = m_view->visibleRange();
        const QTextCursor current = m_view->textCursor();
        QTextDocument *document = m_view->document();
        for (QTextBlock block = document->findBlock(begin);
             block.isValid() && block.position() < end && marks.size() < MaxHighlights; block = block.next()) {
            for (const qsizetype at : matchesIn(shownText(block.text()), m_query)) {
                const QTextCursor match = selectionOf(document, block.position() + at, m_query.text.size());
                const bool isCurrent = match.selectionStart() == current.selectionStart()
                    && match.selectionEnd() == current.selectionEnd();
                marks << QTextEdit::ExtraSelection { match, highlightFormat(isCurrent) };
            }
        }
    }
    m_view->setExtraSelections(marks);
}
