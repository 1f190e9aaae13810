#pragma once
// A printing surface that records what is asked of it, one line per call, in
// a form a test can compare: "begin Laser", "font Courier New 10 bi",
// "x 1100", "y 550", "line text", "page", "end".
#include "printing/printingsurface.h"

#include <QStringList>

class FakeSurface : public PrintingSurface
{
public:
    QStringList printers;
    QString systemDefault;
    qreal fontLineHeight = 226; // for every font
    qreal sheetHeight = 16838; // A4
    bool canBegin = true;
    bool canEnd = true;

    QStringList calls;
    PrintTarget target;

    QStringList installedPrinters() const override { return printers; }
    QString defaultPrinter() const override { return systemDefault; }
    bool beginDocument(const PrintTarget &t) override
    {
        target = t;
        calls << QStringLiteral("begin ") + (t.isPdfFile() ? t.pdfFile : t.printerName);
        m_page = 1;
        return canBegin;
    }
    void setFont(const PrintFont &font) override
    {
        calls << QStringLiteral("font %1 %2 %3%4")
                     .arg(font.name)
                     .arg(font.points)
                     .arg(font.bold ? "b" : "")
                     .arg(font.italic ? "i" : "");
    }
    void setX(qreal twips) override { calls << QStringLiteral("x %1").arg(twips); }
    void setY(qreal twips) override { calls << QStringLiteral("y %1").arg(twips); }
    void printLine(const QString &text) override { calls << QStringLiteral("line ") + text; }
    qreal lineHeight() const override { return fontLineHeight; }
    int pageNumber() const override { return m_page; }
    qreal pageHeight() const override { return sheetHeight; }
    void newPage() override
    {
        calls << QStringLiteral("page");
        ++m_page;
    }
    bool endDocument() override
    {
        calls << QStringLiteral("end");
        return canEnd;
    }
    QString errorString() const override { return QStringLiteral("fake failure"); }

    // The texts printed, in order.
    QStringList lines() const
    {
        QStringList texts;
        for (const QString &call : calls) {
            if (call.startsWith(QLatin1String("line ")))
                texts << call.mid(5);
        }
        return texts;
    }

private:
    int m_page = 0;
};
