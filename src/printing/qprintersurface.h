#pragma once
// The printing surface on Qt's printers: CUPS on Linux, the spooler on
// Windows, or a PDF file. The painter's window is set in twips over the
// page's drawing area, so every position the page printer gives lands where
// it means on any printer resolution.
#include "printing/printingsurface.h"

#include <QPageSize>
#include <QPainter>
#include <QRawFont>
#include <memory>

class QPrinter;

class QPrinterSurface final : public PrintingSurface
{
public:
    QPrinterSurface();
    ~QPrinterSurface() override;

    QStringList installedPrinters() const override;
    QString defaultPrinter() const override;

    bool beginDocument(const PrintTarget &target) override;
    void setFont(const PrintFont &font) override;
    void setX(qreal twips) override { m_x = twips; }
    void setY(qreal twips) override { m_y = twips; }
    void printLine(const QString &text) override;
    qreal lineHeight() const override { return m_lineHeight; }
    int pageNumber() const override { return m_pageNumber; }
    qreal pageHeight() const override { return m_pageHeight; }
    void newPage() override;
    bool endDocument() override;
    QString errorString() const override { return m_error; }

    // PDF files come out on this sheet in place of Qt's A4; null: A4 again.
    static void setPdfPageSizeForTesting(const QPageSize &size);

private:
    bool failed(const QString &reason);
    bool drawGlyphs(const QString &text);

    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    QString m_targetName;
    PrintFont m_font;
    QRawFont m_rawFont;
    qreal m_ascent = 0;
    qreal m_lineHeight = 0;
    qreal m_x = 0;
    qreal m_y = 0;
    qreal m_pageHeight = 0;
    int m_pageNumber = 0;
    QString m_error;
};
