#include "documents/protocolview.h"

#include "documents/cp1252.h"
#include "documents/fixedwrapwidth.h"
#include "documents/writecompletely.h"
#include "i18n/stringtable.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QResizeEvent>
#include <QTextBlock>
#include <optional>

namespace {
QFont courierFont()
{
    // "Courier" where the system has it; otherwise the system's fixed-pitch font.
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    font.setFixedPitch(true);
    font.setPointSizeF(9.75);
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(9.75);
    }
    return font;
}

QString withCrLf(QString text)
{
    // The document separates lines by U+2029 (and by U+2028 where Shift+Enter
    // broke one); the rest of the program speaks CR LF.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

bool holdsLocalFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); });
}

// Pasted or dropped text keeps tabs, line ends and page breaks; other control
// characters could not be told apart from a damaged file once saved.
QString withoutControlCharacters(QString text)
{
    text.removeIf([](QChar c) {
        return c.unicode() < 32 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r')
            && c.unicode() != 12;
    });
    return text;
}
} // namespace

ProtocolView::ProtocolView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFont(courierFont());
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setBackgroundVisible(false);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Base));
    setPalette(colours);
    connect(document(), &QTextDocument::contentsChange, this, &ProtocolView::noticeChange);
    connect(this, &QPlainTextEdit::selectionChanged, this, &ProtocolView::noticeSelectionChange);
}

void ProtocolView::selectFound(const QTextCursor &found)
{
    const QTextCursor before = textCursor();
    m_selectingFound = true;
    setTextCursor(found);
    m_selectingFound = false;
    // The user's own selection, found again where it is, stays the user's.
    if (before.selectionStart() != found.selectionStart() || before.selectionEnd() != found.selectionEnd())
        m_selectionFound = true;
}

bool ProtocolView::hasOwnSelection() const
{
    return selectionLength() > 0 && !m_selectionFound;
}

void ProtocolView::noticeSelectionChange()
{
    if (!m_selectingFound)
        m_selectionFound = false;
}

void ProtocolView::noticeChange(int, int removed, int added)
{
    // Loading and clearing replace the content with the undo history switched
    // off; every change the user makes, undo and redo included, runs with it on.
    if (document()->isUndoRedoEnabled() && (removed > 0 || added > 0))
        emit edited();
}

void ProtocolView::keyPressEvent(QKeyEvent *event)
{
    // Tab is a character of the text; Ctrl+Tab leaves the view.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        QWidget::focusNextPrevChild(forward);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ProtocolView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    menu->addSeparator();
    // Named with its key, as the standard items are.
    const QString key = QKeySequence(Qt::CTRL | Qt::Key_F).toString(QKeySequence::NativeText);
    QAction *find = menu->addAction(ResText(1290) + QLatin1Char('\t') + key);
    find->setObjectName(QStringLiteral("mnuFind"));
    connect(find, &QAction::triggered, this, &ProtocolView::findRequested);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool ProtocolView::canInsertFromMimeData(const QMimeData *source) const
{
    return !holdsLocalFiles(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void ProtocolView::insertFromMimeData(const QMimeData *source)
{
    if (holdsLocalFiles(source) || !source->hasText())
        return;
    QMimeData plain;
    plain.setText(withoutControlCharacters(source->text()));
    QPlainTextEdit::insertFromMimeData(&plain);
}

void ProtocolView::dragEnterEvent(QDragEnterEvent *event)
{
    if (holdsLocalFiles(event->mimeData()))
        event->ignore(); // passes on to the window
    else
        QPlainTextEdit::dragEnterEvent(event);
}

void ProtocolView::dragMoveEvent(QDragMoveEvent *event)
{
    if (holdsLocalFiles(event->mimeData()))
        event->ignore();
    else
        QPlainTextEdit::dragMoveEvent(event);
}

void ProtocolView::dropEvent(QDropEvent *event)
{
    if (holdsLocalFiles(event->mimeData()))
        event->ignore();
    else
        QPlainTextEdit::dropEvent(event);
}

void ProtocolView::setRightMargin(int pixels)
{
    m_rightMargin = pixels;
    applyRightMargin();
}

void ProtocolView::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    if (event->oldSize().width() != event->size().width())
        applyRightMargin();
}

void ProtocolView::applyRightMargin()
{
    // The view lays its lines out to the width of its viewport after every
    // resize; the right margin replaces that width, so lines wrap there and a
    // narrower view scrolls sideways.
    if (m_rightMargin > 0)
        setFixedWrapWidth(*this, m_rightMargin + 2 * document()->documentMargin());
}

bool ProtocolView::loadFromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QString text = fromCp1252(file.readAll());
    // CR LF and a lone CR end a line, as the line reader sees them.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(text);
    return true;
}

QString ProtocolView::wholeText() const
{
    // The raw text: the plain text would turn each no-break space (code 160
    // in a download) into an ordinary space.
    return withCrLf(document()->toRawText());
}

QByteArray ProtocolView::contentBytes(std::optional<qsizetype> *firstUnencodable) const
{
    Cp1252Encoding encoded = toCp1252(wholeText());
    if (firstUnencodable)
        *firstUnencodable = encoded.firstUnencodable;
    return encoded.bytes;
}

bool ProtocolView::saveToFile(const QString &path, QString *error) const
{
    std::optional<qsizetype> unencodable;
    const QByteArray bytes = contentBytes(&unencodable);
    QFile file(path);
    const bool ok = !unencodable && file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
        && writeCompletely(file, bytes);
    if (!ok && error)
        *error = unencodable ? QStringLiteral("character without a Windows-1252 code") : file.errorString();
    return ok;
}

qsizetype ProtocolView::selectionLength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

QString ProtocolView::selectedText() const
{
    return withCrLf(textCursor().selectedText());
}

std::pair<int, int> ProtocolView::visibleRange() const
{
    QTextBlock block = firstVisibleBlock();
    const int begin = block.position();
    int end = begin;
    const qreal bottom = viewport()->height();
    for (qreal top = blockBoundingGeometry(block).translated(contentOffset()).top(); block.isValid() && top <= bottom;
         block = block.next()) {
        end = block.position() + block.length();
        top += blockBoundingRect(block).height();
    }
    return { begin, end };
}
