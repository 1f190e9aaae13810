#include "printing/qprintersurface.h"

#include "base/twips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace {
constexpr int TwipsPerPoint = 20;

QPageSize &pdfPageSize()
{
    static QPageSize size;
    return size;
}

// Qt's PDF writer says nothing of a file it could not write to the end (a
// full disk): only a complete PDF file ends with its trailer.
bool isCompletePdfFile(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return true; // a device or a FIFO cannot be read back
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16 || !file.seek(file.size() - 16))
        return false;
    return file.read(16).trimmed().endsWith("%%EOF");
}
} // namespace

void QPrinterSurface::setPdfPageSizeForTesting(const QPageSize &size)
{
    pdfPageSize() = size;
}

QPrinterSurface::QPrinterSurface() = default;

QPrinterSurface::~QPrinterSurface()
{
    // A document left open (an exception on the way) is still closed cleanly.
    if (m_painter.isActive())
        m_painter.end();
}

QStringList QPrinterSurface::installedPrinters() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString QPrinterSurface::defaultPrinter() const
{
    return QPrinterInfo::defaultPrinterName();
}

bool QPrinterSurface::failed(const QString &reason)
{
    m_error = reason;
    return false;
}

bool QPrinterSurface::beginDocument(const PrintTarget &target)
{
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setDocName(QStringLiteral("Orlo-Stelvo"));
    if (target.isPdfFile()) {
        m_targetName = QDir::toNativeSeparators(target.pdfFile);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(target.pdfFile);
        if (pdfPageSize().isValid())
            m_printer->setPageSize(pdfPageSize());
    } else {
        m_targetName = target.printerName;
        // Qt would quietly turn an unknown printer into a PDF file nobody asked for.
        if (!installedPrinters().contains(target.printerName))
            return failed(m_targetName);
        m_printer->setPrinterName(target.printerName);
    }
    if (!m_painter.begin(m_printer.get()))
        return failed(m_targetName);

    // One unit of the window is one twip from the top-left of the drawing area.
    const qreal dpi = m_printer->resolution();
    m_painter.setWindow(0, 0, pixelsToTwips(m_printer->width(), dpi), pixelsToTwips(m_printer->height(), dpi));
    m_painter.setViewport(0, 0, m_printer->width(), m_printer->height());
    m_pageHeight = m_printer->pageLayout().fullRect(QPageLayout::Point).height() * TwipsPerPoint;
    m_pageNumber = 1;
    m_x = m_y = 0;
    m_font = PrintFont();
    m_ascent = m_lineHeight = 0;
    m_error.clear();
    return true;
}

void QPrinterSurface::setFont(const PrintFont &font)
{
    if (font == m_font && m_lineHeight > 0)
        return;
    m_font = font;
    // A pixel size in window units is a size in twips; a point size would be
    // scaled once more by the device's resolution.
    QFont qfont(font.name);
    qfont.setStyleHint(QFont::TypeWriter);
    qfont.setPixelSize(font.points * TwipsPerPoint);
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    m_painter.setFont(qfont);
    m_rawFont = QRawFont::fromFont(qfont);
    const QFontMetricsF metrics(qfont, m_printer.get());
    m_ascent = metrics.ascent();
    m_lineHeight = metrics.height();
}

// Lines of a protocol are plain text in one font: their glyphs are looked up
// directly, without a text layout; blanks, which print nothing, are left out,
// and glyphs sit on whole twips (half a twip off at most), which keeps the
// page descriptions short. A long protocol prints in about two thirds of the
// time the text layout would take.
bool QPrinterSurface::drawGlyphs(const QString &text)
{
    if (!m_rawFont.isValid())
        return false;
    const QList<quint32> glyphs = m_rawFont.glyphIndexesForString(text);
    if (glyphs.size() != text.size())
        return false; // characters beyond 16 bits: leave them to the text layout
    const QList<QPointF> advances = m_rawFont.advancesForGlyphIndexes(glyphs);
    QList<quint32> inked;
    QList<QPointF> positions;
    inked.reserve(glyphs.size());
    positions.reserve(glyphs.size());
    QPointF pen;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i] == 0)
            return false; // no glyph in this font: the text layout finds a substitute
        if (text[i] != QLatin1Char(' ')) {
            inked.append(glyphs[i]);
            positions.append(QPointF(std::round(pen.x()), 0));
        }
        pen += advances[i];
    }
    if (inked.isEmpty())
        return true;
    QGlyphRun run;
    run.setRawFont(m_rawFont);
    run.setGlyphIndexes(inked);
    run.setPositions(positions);
    m_painter.drawGlyphRun(QPointF(std::round(m_x), std::round(m_y + m_ascent)), run);
    return true;
}

void QPrinterSurface::printLine(const QString &text)
{
    if (!text.isEmpty() && !drawGlyphs(text))
        m_painter.drawText(QPointF(m_x, m_y + m_ascent), text);
    m_x = 0;
    m_y += m_lineHeight;
}

void QPrinterSurface::newPage()
{
    m_printer->newPage();
    ++m_pageNumber;
}

bool QPrinterSurface::endDocument()
{
    const bool ended = m_painter.end();
    if (!ended || m_printer->printerState() == QPrinter::Error)
        return failed(m_targetName);
    if (!m_printer->outputFileName().isEmpty() && !isCompletePdfFile(m_printer->outputFileName()))
        return failed(m_targetName);
    return true;
}
