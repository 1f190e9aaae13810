#pragma once
// The printer as printing sees it: the installed printers, and a page-oriented
// surface to draw one document on. Positions and sizes are in twips (1440 to
// the inch) from the top-left corner of the page's drawing area.
//
// Data flow of a print job (see printjob.h):
//   text -> working file -> paginate() -> pages of body lines
//        -> printPages() -> PrintingSurface (QPrinterSurface, or a PDF file)
#include <QString>
#include <QStringList>

struct PrintFont
{
    QString name;
    int points = 10;
    bool bold = false;
    bool italic = false;

    friend bool operator==(const PrintFont &, const PrintFont &) = default;
};

// Where a document goes: the named printer, or a PDF file when pdfFile is set.
struct PrintTarget
{
    QString printerName;
    QString pdfFile;

    bool isPdfFile() const { return !pdfFile.isEmpty(); }
};

class PrintingSurface
{
public:
    virtual ~PrintingSurface() = default;

    // Device names of the installed printers, in the system's order.
    virtual QStringList installedPrinters() const = 0;
    // The system's default printer; empty when there is none.
    virtual QString defaultPrinter() const = 0;

    // Begins a document and its first page on the target; false when no
    // document can be started (errorString() says why).
    virtual bool beginDocument(const PrintTarget &target) = 0;
    // Holds for everything printed afterwards, across new pages.
    virtual void setFont(const PrintFont &font) = 0;
    virtual void setX(qreal twips) = 0;
    virtual void setY(qreal twips) = 0;
    // Draws the text with the top-left corner of its line at the current
    // position, then moves to X 0, one line height lower. An empty text draws
    // nothing and only moves.
    virtual void printLine(const QString &text) = 0;
    // The height of a line in the current font.
    virtual qreal lineHeight() const = 0;
    // The current page within the document, 1 for the first.
    virtual int pageNumber() const = 0;
    // The height of the sheet.
    virtual qreal pageHeight() const = 0;
    virtual void newPage() = 0;
    // Ends the last page and hands the document over; false when that failed.
    virtual bool endDocument() = 0;
    virtual QString errorString() const = 0;
};
