#include "printing/pagination.h"

#include "documents/cp1252.h"
#include "documents/workingfile.h"

QList<PageBody> paginate(QByteArrayView workingFile)
{
    QList<QByteArrayView> lines;
    LineReader reader(workingFile);
    while (!reader.atEnd())
        lines.append(reader.readLine());
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    QList<PageBody> pages;
    PageBody page;
    // A controller page of exactly 66 lines is followed by its form feed; that
    // form feed marks the end its 66th line already made, not an empty page.
    bool endedByItsLastLine = false;
    for (const QByteArrayView line : lines) {
        const bool pageBreak = isPageBreakLine(line);
        if (pageBreak && endedByItsLastLine) {
            endedByItsLastLine = false;
            continue;
        }
        page.append(pageBreak ? QByteArray() : line.toByteArray());
        endedByItsLastLine = !pageBreak && page.size() == MaxBodyLinesPerPage;
        if (pageBreak || page.size() == MaxBodyLinesPerPage) {
            pages.append(std::move(page));
            page = PageBody();
        }
    }
    if (!page.isEmpty())
        pages.append(std::move(page));
    return pages;
}

PrintRange printRange(qint16 printSelection, qsizetype selectionLength)
{
    return printSelection == 1 && selectionLength > 0 ? PrintRange::Selection : PrintRange::All;
}

QString workingFileText(PrintRange range, const QString &wholeText, const QString &selectedText)
{
    if (range == PrintRange::Selection)
        return QStringLiteral("\r\n\r\n\r\n") + selectedText;
    return wholeText;
}

QByteArray printableBytes(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    while (!text.isEmpty()) {
        const Cp1252Encoding part = toCp1252(text);
        bytes += part.bytes;
        if (!part.firstUnencodable)
            break;
        qsizetype next = *part.firstUnencodable + 1;
        // A character beyond the 16-bit range takes two units but prints as one "?".
        if (text[next - 1].isHighSurrogate() && next < text.size() && text[next].isLowSurrogate())
            ++next;
        bytes += '?';
        text = text.sliced(next);
    }
    return bytes;
}
