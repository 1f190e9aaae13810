#pragma once
// The bytes a controller sends for a protocol text: each line followed by the
// chosen line end, page breaks as one FF or SI byte of their own, and
// optionally some stray bytes in the middle of every text line.
#include <QByteArray>
#include <QByteArrayView>

enum class LineEnd { CrLf, Lf, Cr, LfCr };
enum class PageBreak { FormFeed, ShiftIn };

struct StreamOptions
{
    LineEnd lineEnd = LineEnd::CrLf;
    PageBreak pageBreak = PageBreak::FormFeed;
    // A line that is exactly this text is a page break too (a line holding a
    // form feed always is); empty for none.
    QByteArray pageMarker;
    // Sent in the middle of every line with text, such as 0, 9, 27 or 255.
    QByteArray injected;
};

// `text` is split at CR LF, LF or CR; a last line end adds no empty line.
QByteArray protocolStream(QByteArrayView text, const StreamOptions &options);

QByteArrayView lineEndBytes(LineEnd lineEnd);
