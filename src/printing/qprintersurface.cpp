#include "printing/qprintersurface.h"

#include "app/twips.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
constexpr int TwipsPerPoint = 20;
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
    const QFontMetricsF metrics(qfont, m_printer.get());
    m_ascent = metrics.ascent();
    m_lineHeight = metrics.height();
}

void QPrinterSurface::printLine(const QString &text)
{
    if (!text.isEmpty())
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
    return true;
}
