/*
 * Checks QPrinterSurface by writing PDF files and reading them back with the poppler tools
 * pdftotext and pdfinfo. Each test begins a document on a PDF target, sets a font and a position
 * in twips, prints lines, and ends the document before reading the file. The file is only read
 * after endDocument returns, so the checks see the finished PDF. initTestCase points CUPS at a
 * socket that is not there, so no printer is listed. The last test lays out a whole page through
 * printPages on A4 and on Letter and compares the last body line's box with the footer's box.
 */
#include "common/testenv.h"
#include "printing/pageprinter.h"
#include "printing/printcommanddriver.h"
#include "printing/qprintersurface.h"

#include <QDir>
#include <QPrinter>
#include <QtTest>

namespace {
// The font every test sets first; measuresInTwips scales its line height to get the 8 pt case.
const PrintFont Body { QStringLiteral("Courier New"), 10, false, false };
}

class tst_QPrinterSurface : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void measuresInTwips();
    void linesMoveDown();
    void textOutsideTheFontStillPrints();
    void unknownPrinterDoesNotStart();
    void sixtySixLinesEndAboveTheFooter_data();
    void sixtySixLinesEndAboveTheFooter();

private:
    QString pdfPath(const QString &name) const { return m_dir.filePath(name); }
    // Holds every PDF the tests write and lives as long as the test object, so pdfPath names stay
    // valid across all test functions.
    QTemporaryDir m_dir;
};

void tst_QPrinterSurface::initTestCase()
{
    // No CUPS server: no printer but the PDF file.
    qputenv("CUPS_SERVER", (TestEnvironment::root() + QStringLiteral("/no-cups.sock")).toLocal8Bit());
    QVERIFY(m_dir.isValid());
}

void tst_QPrinterSurface::measuresInTwips()
{
    QPrinterSurface surface;
    QVERIFY(surface.beginDocument(PrintTarget { {}, pdfPath("a.pdf") }));
    QPrinter sheet(QPrinter::HighResolution);
    sheet.setOutputFormat(QPrinter::PdfFormat);
    // One point is 20 twips, so the surface's height must equal a default high-resolution PDF
    // sheet's full height in points times 20; rounding both sides absorbs differences below a
    // twip.
    QCOMPARE(qRound(surface.pageHeight()), qRound(sheet.pageLayout().fullRect(QPageLayout::Point).height() * 20));
    QCOMPARE(surface.pageNumber(), 1);

    // 10 pt is 200 twips; a line of it a little more, whatever the resolution.
    surface.setFont(Body);
    QVERIFY2(
        surface.lineHeight() > 200 && surface.lineHeight() < 260, qPrintable(QString::number(surface.lineHeight())));
    const qreal bodyLine = surface.lineHeight();
    surface.setFont({ Body.name, 8, true, true });
    // An 8 pt font should give 0.8 of the 10 pt line, within 5 twips (a quarter point); for
    // example a 230-twip body line expects 179 to 189.
    QVERIFY(qAbs(surface.lineHeight() - bodyLine * 0.8) < 5);

    surface.newPage();
    QCOMPARE(surface.pageNumber(), 2);
    QVERIFY(surface.endDocument());
    ORLO_SKIP_WITHOUT_POPPLER();
    // The first page plus the one newPage started makes two pages.
    QCOMPARE(pdfPageCount(pdfPath("a.pdf")), 2);
}

void tst_QPrinterSurface::linesMoveDown()
{
    // Two lines printed one after the other, the second from X 0: its left
    // edge is at the drawing area's left, one line height below the first.
    QPrinterSurface surface;
    QVERIFY(surface.beginDocument(PrintTarget { {}, pdfPath("b.pdf") }));
    surface.setFont(Body);
    surface.setX(1100);
    surface.setY(1100);
    surface.printLine(QStringLiteral("first"));
    // An empty line still advances Y by one line height, which is why the check below expects two
    // line heights between "first" and "third".
    surface.printLine(QString()); // moves only
    surface.printLine(QStringLiteral("third"));
    QVERIFY(surface.endDocument());

    ORLO_SKIP_WITHOUT_POPPLER();
    const QString boxes = popplerOutput(QStringLiteral("pdftotext"), { "-bbox", pdfPath("b.pdf"), "-" });
    // Captures the left and top edge, in points, of the words "first" and "third" from pdftotext's
    // bounding-box output.
    const QRegularExpression word(QStringLiteral(R"re(xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>(first|third)<)re"));
    QList<QPointF> corners;
    for (const QRegularExpressionMatch &match : word.globalMatch(boxes))
        corners << QPointF(match.captured(1).toDouble(), match.captured(2).toDouble());
    QCOMPARE(corners.size(), 2);
    // "first" starts at X 1100 twips, which is 55 pt, while "third" starts at X 0, so "first" sits
    // 55 pt to the right.
    QVERIFY(qAbs(corners[0].x() - corners[1].x() - 55) < 1); // 1100 twips
    // Two line heights in twips divided by 20 gives points; a 230-twip line expects "third" 23 pt
    // below "first".
    QVERIFY(qAbs(corners[1].y() - corners[0].y() - 2 * surface.lineHeight() / 20) < 1);
}

void tst_QPrinterSurface::textOutsideTheFontStillPrints()
{
    QPrinterSurface surface;
    QVERIFY(surface.beginDocument(PrintTarget { {}, pdfPath("c.pdf") }));
    surface.setFont(Body);
    surface.setX(1100);
    surface.setY(1100);
    // Holds a character outside the Basic Multilingual Plane, stored as a surrogate pair; only the
    // words around it must come through.
    surface.printLine(QString::fromUtf8("left \U0001F600 right"));
    surface.printLine(QString::fromUtf8("Grüße"));
    QVERIFY(surface.endDocument());
    ORLO_SKIP_WITHOUT_POPPLER();
    const QString text = popplerOutput(QStringLiteral("pdftotext"), { pdfPath("c.pdf"), "-" });
    QVERIFY2(text.contains(QLatin1String("left")) && text.contains(QLatin1String("right")), qPrintable(text));
    // Non-ASCII letters must reach the PDF as the same text, not as substitutes.
    QVERIFY2(text.contains(QString::fromUtf8("Grüße")), qPrintable(text));
}

void tst_QPrinterSurface::unknownPrinterDoesNotStart()
{
    QPrinterSurface surface;
    // With CUPS pointed at the missing socket, the printer list is empty.
    QVERIFY(surface.installedPrinters().isEmpty());
    QVERIFY(!surface.beginDocument(PrintTarget { QStringLiteral("Gone"), {} }));
    // After the failed start, the error names the printer that was asked for.
    QCOMPARE(surface.errorString(), QStringLiteral("Gone"));
}

void tst_QPrinterSurface::sixtySixLinesEndAboveTheFooter_data()
{
    QTest::addColumn<QPageSize::PageSizeId>("sheet");
    QTest::newRow("A4") << QPageSize::A4;
    QTest::newRow("Letter") << QPageSize::Letter;
}

void tst_QPrinterSurface::sixtySixLinesEndAboveTheFooter()
{
    // A full page: the 66th line's box (ascent and descent) ends above the
    // footer's top, as the PDF's own word boxes tell.
    QFETCH(QPageSize::PageSizeId, sheet);
    PageBody body;
    // Numbers are zero-padded to two digits, so n = 7 gives Line07 and each line's word is
    // distinct.
    for (int n = 1; n <= MaxBodyLinesPerPage; ++n)
        body << QStringLiteral("Line%1").arg(n, 2, 10, QLatin1Char('0')).toLatin1();
    // The page size id is in the file name, so the A4 and Letter rows write separate files.
    const QString pdf = pdfPath(QStringLiteral("full-%1.pdf").arg(int(sheet)));
    // The size is set through a static setter, so it applies to the surface made on the next line.
    QPrinterSurface::setPdfPageSizeForTesting(QPageSize(sheet));
    QPrinterSurface surface;
    const PagesPrinted printed
        = printPages(surface, PrintTarget { {}, pdf }, { body }, [] { return QStringLiteral("Head"); });
    // The size is reset before any check that can return early, so a failing row does not pass its
    // sheet on to later tests.
    QPrinterSurface::setPdfPageSizeForTesting(QPageSize());
    QCOMPARE(printed, PagesPrinted::Done);
    ORLO_SKIP_WITHOUT_POPPLER();
    QCOMPARE(pdfPageCount(pdf), 1);
    // The sheet is the one asked for.
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral(R"re(Page size:\s+[\d.]+ x ([\d.]+))re"))
                                             .match(popplerOutput(QStringLiteral("pdfinfo"), { pdf }));
    QVERIFY(size.hasMatch());
    // Capture 1 is the page height from pdfinfo; it must match the requested sheet's height in
    // points within 1 pt.
    QVERIFY(qAbs(size.captured(1).toDouble() - QPageSize(sheet).size(QPageSize::Point).height()) < 1);

    const QString boxes = popplerOutput(QStringLiteral("pdftotext"), { "-bbox", pdf, "-" });
    auto verticalSpan = [&boxes](const QString &word) {
        const QRegularExpression pattern(QStringLiteral(R"re(yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">%1<)re")
                                             .arg(QRegularExpression::escape(word)));
        const QRegularExpressionMatch match = pattern.match(boxes);
        // A word that is not found yields -1 for both edges, which the check below rejects and
        // prints the boxes for.
        return match.hasMatch() ? std::pair(match.captured(1).toDouble(), match.captured(2).toDouble())
                                : std::pair(-1.0, -1.0);
    };
    const auto [lastTop, lastBottom] = verticalSpan(QStringLiteral("Line66"));
    // The footer is located by a word it prints.
    const auto [footerTop, footerBottom] = verticalSpan(QStringLiteral("Orlo-Stelvo"));
    QVERIFY2(lastTop > 0 && footerTop > 0, qPrintable(boxes));
    Q_UNUSED(footerBottom);
    // 0.001 pt: the precision of pdftotext's figures.
    QVERIFY2(lastBottom <= footerTop + 0.001,
        qPrintable(QStringLiteral("line 66 ends at %1 pt, the footer begins at %2 pt").arg(lastBottom).arg(footerTop)));
    // Logs the remaining gap so a change in the layout shows how much room is left.
    qInfo("line 66 ends %.3f pt above the footer's top", footerTop - lastBottom);
}

ORLO_TEST_MAIN(tst_QPrinterSurface)
#include "tst_qprintersurface.moc"
