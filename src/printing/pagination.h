#pragma once
// From the text the user asked for to pages of body lines. A page holds at
// most 66 body lines; a line holding a form feed is printed as an empty line
// that ends its page, except right after a page that its 66th line ended,
// where it marks that same end and prints nothing; no page is left without a
// body line.
#include <QByteArray>
#include <QList>
#include <QString>

inline constexpr int MaxBodyLinesPerPage = 66;

// The body lines of one page as bytes of the working file (Windows-1252).
using PageBody = QList<QByteArray>;

// The working file's lines in order, without its last line when that one is
// empty (the working file always ends with one line break more than the text),
// cut into pages.
QList<PageBody> paginate(QByteArrayView workingFile);

enum class PrintRange { All, Selection };

// The selection is printed only when asked for and there is one.
PrintRange printRange(qint16 printSelection, qsizetype selectionLength);

// What the working file receives, before the line break that writing adds:
// the whole text, or three empty lines and the selection.
QString workingFileText(PrintRange range, const QString &wholeText, const QString &selectedText);

// The Windows-1252 bytes of a text to print; a character without a code (one
// typed into the view) prints as "?", as Windows prints it.
QByteArray printableBytes(QStringView text);
