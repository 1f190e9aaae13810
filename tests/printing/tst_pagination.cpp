/*
 * Checks three steps. First, how the working file's bytes become pages of body lines. Second, how
 * the text to print is picked between the whole text and the selection. Third, how text becomes
 * single bytes. Lines end only at CR LF, a page holds at most 66 lines, and a line containing a
 * form feed prints empty and ends its page, except where a full page has just ended.
 */
#include "common/testenv.h"
#include "printing/pagination.h"

#include <QtTest>

namespace {
using Pages = QList<QStringList>;

// Builds the lines 'line from' up to 'line to', each ending in CR LF, as the working file holds
// them.
QByteArray numberedLines(int from, int to)
{
    QByteArray text;
    for (int i = from; i <= to; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    return text;
}

QStringList numbered(int from, int to)
{
    QStringList lines;
    for (int i = from; i <= to; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines;
}

QStringList empties(int count)
{
    return QStringList(count, QString());
}

// Decodes each byte line as Latin-1 only to compare it with the expected strings. The rows use
// plain ASCII apart from the form feed and the lone LF.
Pages asText(const QList<PageBody> &pages)
{
    Pages result;
    for (const PageBody &page : pages) {
        QStringList lines;
        for (const QByteArray &line : page)
            lines << QString::fromLatin1(line);
        result << lines;
    }
    return result;
}
} // namespace

class tst_Pagination : public QObject
{
    Q_OBJECT
private slots:
    void paginate_data();
    void paginate();
    void workingFileText_data();
    void workingFileText();
    void printableBytes_data();
    void printableBytes();
};

// Each row's text is the printed text; the working file holds it and one CR LF more.
void tst_Pagination::paginate_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Pages>("pages");

    // Empty text becomes a single CR LF after the line break is appended, and that gives no page
    // at all.
    QTest::newRow("empty text: nothing") << QByteArray() << Pages {};
    QTest::newRow("one line without line end") << QByteArray("only") << Pages { { "only" } };
    QTest::newRow("last line without line end is printed") << QByteArray("a\r\nb") << Pages { { "a", "b" } };
    QTest::newRow("final line break adds no line") << QByteArray("a\r\nb\r\n") << Pages { { "a", "b" } };
    QTest::newRow("two final line breaks: one empty line") << QByteArray("a\r\n\r\n") << Pages { { "a", "" } };
    QTest::newRow("a line break alone: one empty line") << QByteArray("\r\n") << Pages { { "" } };
    QTest::newRow("66 lines + line end: one page") << numberedLines(1, 66) << Pages { numbered(1, 66) };
    QTest::newRow("67 lines: second page with one line")
        << numberedLines(1, 67) << Pages { numbered(1, 66), { "line 67" } };
    QTest::newRow("133 lines: three pages")
        << numberedLines(1, 133) << Pages { numbered(1, 66), numbered(67, 132), { "line 133" } };
    QTest::newRow("ends in a form-feed line: no empty extra page")
        << QByteArray("a\r\n\f\r\n") << Pages { { "a", "" } };
    QTest::newRow("ends in a form feed without line end") << QByteArray("a\r\n\f") << Pages { { "a", "" } };
    QTest::newRow("two form-feed lines: a page of one empty line")
        << QByteArray("a\r\n\f\r\n\f\r\nb") << Pages { { "a", "" }, { "" }, { "b" } };
    QTest::newRow("form feed inside a line blanks the whole line")
        << QByteArray("a\r\nx\fy\r\nb") << Pages { { "a", "" }, { "b" } };
    // The form feed line prints as the empty 66th line. The page ends only once, so x starts page
    // 2.
    QTest::newRow("form feed as the 66th line ends the page once")
        << numberedLines(1, 65) + "\f\r\nx" << Pages { numbered(1, 65) << "", { "x" } };
    // A controller page of 66 lines with its form feed: the form feed marks the
    // end the 66th line made; a second one still gives a page of one empty line.
    QTest::newRow("66 lines, form feed: no extra page")
        << numberedLines(1, 66) + "\f\r\nx" << Pages { numbered(1, 66), { "x" } };
    QTest::newRow("66 lines, form feed at the end: one page") << numberedLines(1, 66) + "\f\r\n"
                                                              << Pages { numbered(1, 66) };
    QTest::newRow("66 lines, two form feeds: a page of one empty line")
        << numberedLines(1, 66) + "\f\r\n\f\r\nx" << Pages { numbered(1, 66), { "" }, { "x" } };
    QTest::newRow("two controller pages of 66 lines: two sheets")
        << numberedLines(1, 66) + "\f\r\n" + numberedLines(67, 132) + "\f\r\nx"
        << Pages { numbered(1, 66), numbered(67, 132), { "x" } };
    // The first form feed blanks the 66th line and ends page 1. The second one lands on a fresh
    // page, so it makes a page of one empty line.
    QTest::newRow("form feed after a page it ended: a page of one empty line")
        << numberedLines(1, 65) + "\f\r\n\f\r\nx" << Pages { numbered(1, 65) << "", { "" }, { "x" } };
    // The three CR LF that a selection's working text starts with take three lines, so only 63
    // numbered lines fit on page 1: 3 + 63 = 66.
    QTest::newRow("selection: three empty lines count toward the first page")
        << "\r\n\r\n\r\n" + numberedLines(1, 70) << Pages { empties(3) + numbered(1, 63), numbered(64, 70) };
    // An LF without a CR does not end a line and stays inside it.
    QTest::newRow("lone LF stays inside its line") << QByteArray("a\nb") << Pages { { "a\nb" } };
}

void tst_Pagination::paginate()
{
    QFETCH(QByteArray, text);
    QFETCH(Pages, pages);
    // For 'a\r\nb', paginate gets 'a\r\nb\r\n' and must return one page of two lines.
    QCOMPARE(asText(::paginate(text + "\r\n")), pages);
}

void tst_Pagination::workingFileText_data()
{
    QTest::addColumn<qint16>("printSelection");
    QTest::addColumn<qsizetype>("selectionLength");
    QTest::addColumn<QString>("expected");

    QTest::newRow("all") << qint16(0) << qsizetype(0) << "whole\r\ntext";
    QTest::newRow("all although something is selected") << qint16(0) << qsizetype(3) << "whole\r\ntext";
    // The selection is printed, with three CR LF in front, only when PrintSelection is 1 and the
    // selection is not empty. Otherwise the whole text is used.
    QTest::newRow("selection") << qint16(1) << qsizetype(3) << "\r\n\r\n\r\nsel";
    QTest::newRow("selection asked for, nothing selected: all") << qint16(1) << qsizetype(0) << "whole\r\ntext";
}

void tst_Pagination::workingFileText()
{
    QFETCH(qint16, printSelection);
    QFETCH(qsizetype, selectionLength);
    QFETCH(QString, expected);
    const PrintRange range = printRange(printSelection, selectionLength);
    QCOMPARE(::workingFileText(range, QStringLiteral("whole\r\ntext"), QStringLiteral("sel")), expected);
}

void tst_Pagination::printableBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("ascii") << "Weld 12" << QByteArray("Weld 12");
    QTest::newRow("Windows-1252") << QString::fromUtf8("Ä € ÿ") << QByteArray("\xC4 \x80 \xFF");
    // A character with no single-byte code becomes a question mark. A character outside 16 bits is
    // held as two UTF-16 units but still gives only one question mark.
    QTest::newRow("no code: question mark") << QString::fromUtf8("a\u4E2Db\u4E2D") << QByteArray("a?b?");
    QTest::newRow("beyond 16 bits: one question mark") << QString::fromUtf8("x\U0001F600y") << QByteArray("x?y");
    // Form feed, CR and LF pass through unchanged.
    QTest::newRow("control characters kept") << QString::fromLatin1("a\fb\r\n") << QByteArray("a\fb\r\n");
}

void tst_Pagination::printableBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(::printableBytes(text), bytes);
}

ORLO_TEST_GUILESS_MAIN(tst_Pagination)
#include "tst_pagination.moc"
