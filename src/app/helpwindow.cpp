/*
 * Shows a help file in a non-modal, self-deleting dialog whose read-only text box uses the
 * fixed-width system font and starts at about 84 characters by 30 lines.
 */
#include "app/helpwindow.h"

#include "i18n/stringtable.h"

#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

HelpWindow::HelpWindow(const QString &path, QWidget *owner)
    : QDialog(owner)
    , m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(ResText(1078));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    QFile file(path);
    // A file that cannot be opened leaves the window empty, with no message.
    if (file.open(QIODevice::ReadOnly))
        m_text->setPlainText(QString::fromUtf8(file.readAll()));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // No wrapping and a fixed-width font keep the text's columns as laid out.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    const QFontMetrics metrics(m_text->font());
    // 84 widths of 'x' by 30 line heights; with zero layout margins the text box fills the whole
    // size.
    resize(metrics.horizontalAdvance(QLatin1Char('x')) * 84, metrics.lineSpacing() * 30);
}

QString HelpWindow::text() const
{
    return m_text->toPlainText();
}
