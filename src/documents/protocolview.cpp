#include "documents/protocolview.h"

#include "documents/cp1252.h"
#include "documents/writecompletely.h"

#include <QFile>
#include <QFontDatabase>
#include <QScrollBar>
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
}

void ProtocolView::setRightMargin(int pixels)
{
    m_rightMargin = pixels;
    applyRightMargin();
}

void ProtocolView::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    applyRightMargin();
}

void ProtocolView::applyRightMargin()
{
    // The text area ends at the right margin; the view's space beyond it stays
    // empty, as on a sheet of paper.
    if (m_rightMargin <= 0)
        return;
    const int scrollBar = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
    const int available = width() - 2 * frameWidth() - scrollBar;
    setViewportMargins(0, 0, std::max(0, available - m_rightMargin), 0);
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
