/*
 * Turns a protocol text into the byte stream a controller sends: textLines splits it into lines,
 * and protocolStream writes each line either as one page-break byte or as its two halves around
 * the injected bytes, followed by the chosen line end.
 */
#include "simulator/protocolstream.h"

#include <QList>

namespace {

QList<QByteArrayView> textLines(QByteArrayView text)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.append(text.sliced(start, i - start));
        // CR LF counts as one line end, so "a\r\nb" gives two lines rather than three with an
        // empty one between.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.sliced(start));
    return lines;
}

bool isPageBreak(QByteArrayView line, const StreamOptions &options)
{
    return line.contains('\f') || (!options.pageMarker.isEmpty() && line == options.pageMarker);
}

} // namespace

QByteArrayView lineEndBytes(LineEnd lineEnd)
{
    switch (lineEnd) {
    case LineEnd::Lf:
        return "\n";
    case LineEnd::Cr:
        return "\r";
    case LineEnd::LfCr:
        return "\n\r";
    case LineEnd::CrLf:
        break;
    }
    return "\r\n";
}

QByteArray protocolStream(QByteArrayView text, const StreamOptions &options)
{
    QByteArray stream;
    for (QByteArrayView line : textLines(text)) {
        if (isPageBreak(line, options)) {
            stream.append(options.pageBreak == PageBreak::ShiftIn ? '\x0f' : '\f');
            continue;
        }
        // An odd length puts the extra byte after the injection: "abc" has middle 1 and becomes
        // "a", the injected bytes, then "bc".
        const qsizetype middle = line.size() / 2;
        stream.append(line.first(middle));
        if (!line.isEmpty())
            stream.append(options.injected);
        stream.append(line.sliced(middle));
        stream.append(lineEndBytes(options.lineEnd));
    }
    return stream;
}
