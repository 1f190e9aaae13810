/*
 * Runs printPages against the recording FakeSurface and checks the calls it makes. Each page gets
 * a bold italic header and a smaller footer, then its body lines, and each line is placed by its
 * own x and y. A new page comes only between pages, with begin and end around the whole document.
 * The tests also pin the failure results and bodyLinePitch, the vertical step between body lines.
 */
#include "base/appstate.h"
#include "common/testenv.h"
#include "printing/fakesurface.h"
#include "printing/pageprinter.h"
#include "printing/pagetexts.h"

#include <QtTest>

// Lets PagesPrinted be used as a QTest data column.
Q_DECLARE_METATYPE(PagesPrinted)

namespace {
QList<PageBody> pagesOf(int lines)
{
    QList<PageBody> pages;
    for (int i = 0; i < lines; ++i) {
        if (i % MaxBodyLinesPerPage == 0)
            pages.append(PageBody());
        pages.last().append("line " + QByteArray::number(i + 1));
    }
    return pages;
}
} // namespace

class tst_PagePrinter : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { resetAppState(); }
    void pageLayout();
    void everyPageHasItsHeaderAndFooter();
    void bodyLinesAreDecoded();
    void failures_data();
    void failures();
    void bodyLinePitch_data();
    void bodyLinePitch();
};

void tst_PagePrinter::pageLayout()
{
    FakeSurface surface;
    surface.sheetHeight = 20000; // room enough for 66 lines of the font's own height
    const QList<PageBody> pages { { "first", "" } };
    const auto result
        = printPages(surface, PrintTarget { QStringLiteral("Laser"), {} }, pages, [] { return QStringLiteral("H"); });

    QCOMPARE(result, PagesPrinted::Done);
    // The header sits at y 550. The footer sits at 18560, which is 1440 twips above the bottom of
    // the 20000 sheet. The body starts at 1100 and steps by the font's 226. The empty body line is
    // still printed, and the body font has neither b nor i.
    const QStringList expected {
        "begin Laser",
        "font Courier New 10 bi",
        "x 1100",
        "y 550",
        "line H",
        "font Courier New 8 bi",
        "x 1100",
        "y 18560",
        "line " + pageFooter(1),
        "font Courier New 10 ",
        "x 1100",
        "y 1100",
        "line first",
        "x 1100",
        "y 1326",
        "line ",
        "end",
    };
    QCOMPARE(surface.calls, expected);
}

void tst_PagePrinter::everyPageHasItsHeaderAndFooter()
{
    FakeSurface surface;
    int headersAsked = 0;
    // The header is asked for once per page, so the counter gives each page its own number.
    const auto result = printPages(surface, PrintTarget { {}, QStringLiteral("/tmp/x.pdf") }, pagesOf(133),
        [&] { return QStringLiteral("header %1").arg(++headersAsked); });

    QCOMPARE(result, PagesPrinted::Done);
    QCOMPARE(surface.calls.first(), "begin /tmp/x.pdf");
    QCOMPARE(surface.calls.count("page"), 2);
    QCOMPARE(surface.calls.last(), "end");
    const QStringList lines = surface.lines();
    // Each page adds a header and a footer line to its body lines, so page 2 starts at index 68
    // (66 + 2) and page 3 at 136.
    QCOMPARE(lines.size(), 133 + 3 * 2);
    QCOMPARE(lines.mid(0, 3), (QStringList { "header 1", pageFooter(1), "line 1" }));
    QCOMPARE(lines.mid(68, 3), (QStringList { "header 2", pageFooter(2), "line 67" }));
    QCOMPARE(lines.mid(136, 3), (QStringList { "header 3", pageFooter(3), "line 133" }));
    // A new page comes only between pages, right before the next header.
    QCOMPARE(surface.calls[surface.calls.indexOf("page") - 1], "line line 66");
}

void tst_PagePrinter::bodyLinesAreDecoded()
{
    FakeSurface surface;
    printPages(surface, PrintTarget { QStringLiteral("Laser"), {} }, { { "\xC4\x80\xFF" } }, [] { return QString(); });
    QCOMPARE(surface.lines().last(), QString::fromUtf8("Ä€ÿ"));
}

void tst_PagePrinter::failures_data()
{
    QTest::addColumn<bool>("canBegin");
    QTest::addColumn<bool>("canEnd");
    QTest::addColumn<PagesPrinted>("result");
    QTest::addColumn<int>("calls");

    // When begin fails, only the begin call is recorded. When end fails, all 17 calls of a full
    // document are made before Failed is returned.
    QTest::newRow("cannot begin: nothing else asked") << false << true << PagesPrinted::NotStarted << 1;
    QTest::newRow("cannot end: reported") << true << false << PagesPrinted::Failed << 17;
}

void tst_PagePrinter::failures()
{
    QFETCH(bool, canBegin);
    QFETCH(bool, canEnd);
    QFETCH(PagesPrinted, result);
    QFETCH(int, calls);
    FakeSurface surface;
    surface.canBegin = canBegin;
    surface.canEnd = canEnd;
    QCOMPARE(
        printPages(surface, PrintTarget { QStringLiteral("Laser"), {} }, { { "a", "b" } }, [] { return QString(); }),
        result);
    QCOMPARE(surface.calls.size(), calls);
}

void tst_PagePrinter::bodyLinePitch_data()
{
    QTest::addColumn<qreal>("lineHeight");
    QTest::addColumn<qreal>("pageHeight");
    QTest::addColumn<qreal>("pitch");

    // On a 20000 sheet the closed-up pitch would be (20000 - 2767) / 65, about 265.1, which is
    // more than the font needs, so the pitch stays 226.
    QTest::newRow("tall sheet: the font's line height") << 226.0 << 20000.0 << 226.0;
    // 65 steps and the 66th line's own height end at the footer's top, one
    // twip left for glyphs placed on whole twips.
    QTest::newRow("A4: closed up above the footer") << 226.0 << 16838.0 << (16838.0 - 1440 - 1100 - 1 - 226) / 65;
    // Letter closes up to 13073 / 65, about 201.1, which is just above the floor of 200 used
    // below.
    QTest::newRow("Letter: closed up above the footer") << 226.0 << 15840.0 << (15840.0 - 1440 - 1100 - 1 - 226) / 65;
    // Closing up would give (11906 - 2767) / 65, about 140.6, so the floor applies instead: 10
    // points at 20 twips a point is 200.
    QTest::newRow("A5: never closer than the font's size") << 226.0 << 11906.0 << 200.0;
}

void tst_PagePrinter::bodyLinePitch()
{
    QFETCH(qreal, lineHeight);
    QFETCH(qreal, pageHeight);
    QFETCH(qreal, pitch);
    // The third argument is the body font's size in points. It sets the 200-twip floor that the A5
    // row shows.
    QCOMPARE(::bodyLinePitch(lineHeight, pageHeight, 10), pitch);
}

ORLO_TEST_GUILESS_MAIN(tst_PagePrinter)
#include "tst_pageprinter.moc"
