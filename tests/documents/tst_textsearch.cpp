/*
 * Tests the text search in two forms: a direct search from a cursor, and a MatchScan that works
 * through a text in slices and then answers Next, Previous, the match count and each match's
 * number. Most rows run through both findForward/findBackward and a fully scanned MatchScan, so
 * the two paths must give identical answers, including the wrap flag. The rows cover case folding
 * one letter for one, a no-break space matched by a space through shownText and shownQuery, and
 * slicing at many sizes agreeing with matchesIn. They also check that a scan numbers matches only
 * once finished and that an empty query or text finds nothing.
 */
#include "common/testenv.h"
#include "documents/matchscan.h"
#include "documents/textsearch.h"

#include <QtTest>

namespace {
// Marks a row where no match is expected: steps turns it into std::nullopt, and letters compares
// it against the found position.
constexpr qsizetype None = -1;

// "forward" or "backward" from `from`, as the find bar's Next and Previous ask.
std::optional<FoundMatch> find(const QString &direction, const QString &text, const SearchQuery &query, qsizetype from)
{
    // Any direction string other than "forward" searches backward, so a misspelt row silently runs
    // as a backward search.
    return direction == "forward" ? findForward(text, query, from) : findBackward(text, query, from);
}

// The same dispatch as find, but answered from a scan's match list instead of the text.
std::optional<FoundMatch> findInList(const QString &direction, const MatchScan &scan, qsizetype from)
{
    return direction == "forward" ? scan.next(from) : scan.previous(from);
}

// scan(4) returns true once the whole text has been scanned, so looping until then makes count,
// next and previous answer over the whole text; the slice of 4 also cuts most test texts in
// several places.
MatchScan scannedWhole(const QString &text, const SearchQuery &query)
{
    MatchScan scan(text, query);
    while (!scan.scan(4)) { }
    return scan;
}

// Lists each match once, in text order, by stepping with next; a match reported as wrapped means
// the search went round the end, which ends the walk.
QList<qsizetype> positionsOf(const MatchScan &scan)
{
    QList<qsizetype> positions;
    for (qsizetype from = 0;;) {
        const auto match = scan.next(from);
        if (!match || match->wrapped)
            return positions;
        positions << match->position;
        // Continuing after the match's end, not its start, follows the list's non-overlapping
        // matches: for "aaaaaaa" and "aaa", next(0) gives 0, next(3) gives 3, and next(6) wraps,
        // giving {0, 3}.
        from = match->position + match->length;
    }
}
} // namespace

// Lets Qt::CaseSensitivity be stored in a QTest column and read back with QFETCH in letters.
Q_DECLARE_METATYPE(Qt::CaseSensitivity)

class tst_TextSearch : public QObject
{
    Q_OBJECT
private slots:
    // Each _data slot fills the rows that the slot of the same name runs once per row.
    void steps_data();
    void steps();
    void letters_data();
    void letters();
    void aNoBreakSpaceIsFoundByASpace();
    void slicesFindWhatOneScanFinds_data();
    void slicesFindWhatOneScanFinds();
    void listNumbersTheMatches();
    void emptyQueryOrTextFindsNothing();
};

// Next and Previous from a cursor, with the wrap at either end. The list of a
// finished scan gives the same answers as the search in the text.
void tst_TextSearch::steps_data()
{
    // from is the cursor position, expected the start of the match or None, and wrapped whether
    // the search had to go round an end of the text to reach it.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<qsizetype>("expected");
    QTest::addColumn<bool>("wrapped");

    // Each block is 9 to 11 characters and U+2029 sits at 9 and 19, so "Naht" starts at 0, 10 and
    // 20, "ok" at 7 and 17, "FAIL" at 27, and the text is 31 characters long.
    const QString weld = "Naht 1 ok\u2029Naht 2 ok\u2029Naht 3 FAIL"; // blocks as the view separates them
    QTest::newRow("forward from the start") << weld << "naht"
                                            << "forward" << qsizetype(0) << qsizetype(0) << false;
    // Forward from a cursor, a match counts if it starts at or after the cursor, so a cursor on a
    // match's first character finds that match.
    QTest::newRow("forward from a match's start finds it") << weld << "naht"
                                                           << "forward" << qsizetype(10) << qsizetype(10) << false;
    // The match at 10 starts before 11, so the next one, at 20, is found.
    QTest::newRow("forward from inside a match") << weld << "naht"
                                                 << "forward" << qsizetype(11) << qsizetype(20) << false;
    // No match starts at 21 or later, so the search goes round to the first one, at 0, and reports
    // the wrap.
    QTest::newRow("forward past the last wraps to the first") << weld << "naht"
                                                              << "forward" << qsizetype(21) << qsizetype(0) << true;
    // From 31, the text's end, nothing lies ahead, so the wrap returns the same match at 27.
    QTest::newRow("the only match, forward from its end, is found again")
        << weld << "fail"
        << "forward" << qsizetype(weld.size()) << qsizetype(27) << true;
    QTest::newRow("a match at the very end") << weld << "fail"
                                             << "forward" << qsizetype(20) << qsizetype(27) << false;
    // "1 ok" occurs only at 5, before the cursor at 9, so it is reached only by wrapping.
    QTest::newRow("only match behind the cursor") << weld << "1 ok"
                                                  << "forward" << qsizetype(9) << qsizetype(5) << true;
    // Backward, a match counts if it ends at or before the cursor: the match at 10 ends at 14.
    QTest::newRow("backward from a match's end finds it") << weld << "naht"
                                                          << "backward" << qsizetype(14) << qsizetype(10) << false;
    // The match at 10 ends at 14, past 13, so the one at 0, ending at 4, is found instead.
    QTest::newRow("backward skips a match that reaches past the cursor")
        << weld << "naht"
        << "backward" << qsizetype(13) << qsizetype(0) << false;
    // From 20 the match at 20 ends at 24, past the cursor, so the one ending at 14 is found.
    QTest::newRow("backward from a match's start finds the one before")
        << weld << "naht"
        << "backward" << qsizetype(20) << qsizetype(10) << false;
    // The first match ends at 4, past 3, so nothing lies behind and the search goes round to the
    // last match, at 20.
    QTest::newRow("backward before the first wraps to the last") << weld << "naht"
                                                                 << "backward" << qsizetype(3) << qsizetype(20) << true;
    // "ok" occurs at 7 and 17; from 0 nothing lies behind, so the last one is found with the wrap
    // flag.
    QTest::newRow("backward from the start wraps") << weld << "ok"
                                                   << "backward" << qsizetype(0) << qsizetype(17) << true;
    // A query found nowhere gives no match and no wrap, whichever way the search runs.
    QTest::newRow("not there, forward") << weld << "Naht 4"
                                        << "forward" << qsizetype(5) << None << false;
    QTest::newRow("not there, backward") << weld << "Naht 4"
                                         << "backward" << qsizetype(5) << None << false;
    // The blocks are joined by U+2029, not by a space, so "ok Naht" matches nowhere.
    QTest::newRow("no match across a line end") << weld << "ok Naht"
                                                << "forward" << qsizetype(0) << None << false;
    // A query longer than the whole text can never match.
    QTest::newRow("longer than the text") << "ab"
                                          << "abc"
                                          << "forward" << qsizetype(0) << None << false;
    // The query in other case covers the whole text, 0 to 3, which ends exactly at the cursor.
    QTest::newRow("the whole text") << "abc"
                                    << "ABC"
                                    << "backward" << qsizetype(3) << qsizetype(0) << false;
    // The only match, at 27, ends at 31, past the cursor, so it is found again only after going
    // round.
    QTest::newRow("the only match, backward from its start, is found again")
        << weld << "fail"
        << "backward" << qsizetype(27) << qsizetype(27) << true;
    // "ab" is at 2 and the cursor at 3 is inside it; nothing starts later, so the wrap comes back
    // to 2.
    QTest::newRow("forward from inside the only match finds it on the way round")
        << "xxabxx"
        << "ab"
        << "forward" << qsizetype(3) << qsizetype(2) << true;
    // The match at 2 ends at 4, past the cursor at 3, so backward also has to go round.
    QTest::newRow("backward from inside the only match finds it on the way round")
        << "xxabxx"
        << "ab"
        << "backward" << qsizetype(3) << qsizetype(2) << true;
    // A cursor at 9, past the 4 characters of the text, finds nothing ahead and wraps to the first
    // match.
    QTest::newRow("a cursor beyond the text") << "abab"
                                              << "ab"
                                              << "forward" << qsizetype(9) << qsizetype(0) << true;
    // Overlapping occurrences: stepping goes on after the end of a match.
    QTest::newRow("run, forward after the first") << "aaaaa"
                                                  << "aa"
                                                  << "forward" << qsizetype(2) << qsizetype(2) << false;
    // In "aaaaa" the list holds "aa" at 0 and 2; the one at 0 ends at 2, so a backward search from
    // 2 finds it.
    QTest::newRow("run, backward before the second") << "aaaaa"
                                                     << "aa"
                                                     << "backward" << qsizetype(2) << qsizetype(0) << false;
    // The match at 2 starts before 4 and none starts at 4 or later, so the search wraps to 0.
    QTest::newRow("run, forward after the last whole one wraps") << "aaaaa"
                                                                 << "aa"
                                                                 << "forward" << qsizetype(4) << qsizetype(0) << true;
}

// Expects the match length to equal the query's size, since every row pairs characters one for
// one.
void tst_TextSearch::steps()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(QString, direction);
    QFETCH(qsizetype, from);
    QFETCH(qsizetype, expected);
    QFETCH(bool, wrapped);
    // Every steps row searches without "match case", so the expected positions can hold the query
    // in other case.
    const SearchQuery asked { query, Qt::CaseInsensitive };
    const std::optional<FoundMatch> want
        = expected == None ? std::nullopt : std::optional(FoundMatch { expected, query.size(), wrapped });
    QCOMPARE(find(direction, text, asked, from), want);
    // The same row must hold for a fully scanned list, which keeps the search and the list in
    // step.
    QCOMPARE(findInList(direction, scannedWhole(text, asked), from), want);
}

// Without "match case" every letter matches its other case, one character
// for one; with it, only itself.
void tst_TextSearch::letters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<Qt::CaseSensitivity>("caseSensitivity");
    QTest::addColumn<qsizetype>("expected");

    // Without "match case", "ok" finds "OK" at 5.
    QTest::newRow("ASCII, any case") << "Weld OK"
                                     << "ok" << Qt::CaseInsensitive << qsizetype(5);
    QTest::newRow("ASCII, match case") << "Weld OK"
                                       << "ok" << Qt::CaseSensitive << None;
    // With "match case", "OK" skips "ok" at 5 and finds "OK" at 8.
    QTest::newRow("ASCII, match case, same case") << "Weld ok OK"
                                                  << "OK" << Qt::CaseSensitive << qsizetype(8);
    QTest::newRow("umlauts, any case") << "Prüfung GRÖSSE Äußere"
                                       << "PRÜFUNG" << Qt::CaseInsensitive << qsizetype(0);
    // "ÄÖÜ" starts at 5, after "MASS" and a space.
    QTest::newRow("umlauts, lower finds upper") << "MASS ÄÖÜ"
                                                << "äöü" << Qt::CaseInsensitive << qsizetype(5);
    QTest::newRow("umlauts, match case") << "MASS ÄÖÜ"
                                         << "äöü" << Qt::CaseSensitive << None;
    // U+1E9E and ß are one character each, so the 6-character query matches the 6-character text
    // at 0.
    QTest::newRow("sharp s finds capital sharp s") << "STRA\u1E9EE"
                                                   << "straße" << Qt::CaseInsensitive << qsizetype(0);
    // ß is folded to one character, never to "ss", so the 7 characters of "Strasse" do not match.
    QTest::newRow("sharp s is not ss") << "Strasse"
                                       << "straße" << Qt::CaseInsensitive << None;
    // "SOLDADURA CORRECTA, " is 20 characters, so "ÈÑ" starts at 20.
    QTest::newRow("accents of Spanish and Italian") << "SOLDADURA CORRECTA, ÈÑ"
                                                    << "èñ" << Qt::CaseInsensitive << qsizetype(20);
    // The query holds the micro sign and a capital M; without "match case" it finds "µm" at 11,
    // after "350 °C, 12 ".
    QTest::newRow("micro sign, any case") << "350 °C, 12 µm"
                                          << "µM" << Qt::CaseInsensitive << qsizetype(11);
    // The literal is split because "b" is a hex digit: "\x0cb" would be read as one escape, not a
    // form feed followed by b.
    QTest::newRow("page break character") << "a\x0c"
                                             "b"
                                          << "\x0c" << Qt::CaseSensitive << qsizetype(1);
}

// Searches forward from 0 only; each letters row has at most one match in its text.
void tst_TextSearch::letters()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(Qt::CaseSensitivity, caseSensitivity);
    QFETCH(qsizetype, expected);
    const SearchQuery asked { query, caseSensitivity };
    const auto found = findForward(text, asked, 0);
    QCOMPARE(found ? found->position : None, expected);
    // The scan must agree: exactly one match when the search finds one, none otherwise.
    QCOMPARE(scannedWhole(text, asked).count(), expected == None ? 0 : 1);
}

// Downloads hold no-break spaces (code 160) that the view shows as spaces.
void tst_TextSearch::aNoBreakSpaceIsFoundByASpace()
{
    // The no-break space is at 5, between "183" and "A"; plain spaces sit at 7 and 12.
    const QString raw = QString("I=183\u00A0A U=21 V");
    const QString shown = shownText(raw);
    // The shown text keeps the raw text's length, so a position found in it is the same position
    // in the raw text.
    QCOMPARE(shown.size(), raw.size());
    // A typed space finds "183", no-break space, "A", at 2 with length 5.
    QCOMPARE(findForward(shown, shownQuery({ "183 A" }), 0), FoundMatch({ 2, 5, false }));
    // A query that itself holds a no-break space finds the same match, since shownQuery maps the
    // query as shownText maps the text.
    QCOMPARE(findForward(shown, shownQuery({ "183\u00A0A" }), 0), FoundMatch({ 2, 5, false }));
    // A single space finds the former no-break space at 5 as well as the ordinary ones at 7 and
    // 12.
    QCOMPARE(matchesIn(shown, shownQuery({ " " })), (QList<qsizetype> { 5, 7, 12 }));
}

// However the text is cut into slices, the scan finds the matches that one
// pass over the text finds: matches across a cut, runs of overlapping ones,
// a match at either end.
void tst_TextSearch::slicesFindWhatOneScanFinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<qsizetype>>("expected");

    // Matches do not overlap: after 0 the next starts at 3, and one at 6 would need 9 characters.
    QTest::newRow("run of overlapping") << "aaaaaaa"
                                        << "aaa" << QList<qsizetype> { 0, 3 };
    // The query's other case finds the matches at the first and last possible positions.
    QTest::newRow("at both ends") << "abxxxxab"
                                  << "AB" << QList<qsizetype> { 0, 6 };
    // The last "Naht 1" at 20 is one character short of the query, so only 2 and 11 match.
    QTest::newRow("long query") << "..Naht 12..Naht 12..Naht 1"
                                << "naht 12" << QList<qsizetype> { 2, 11 };
    QTest::newRow("one letter") << "a.a.a"
                                << "a" << QList<qsizetype> { 0, 2, 4 };
    QTest::newRow("none") << "abcdef"
                          << "x" << QList<qsizetype> {};
    // An empty text with a non-empty query must finish scanning and find nothing.
    QTest::newRow("empty text") << ""
                                << "x" << QList<qsizetype> {};
}

void tst_TextSearch::slicesFindWhatOneScanFinds()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(QList<qsizetype>, expected);
    const SearchQuery asked { query, Qt::CaseInsensitive };
    // matchesIn gives the one-pass result that every slice size must reproduce.
    QCOMPARE(matchesIn(text, asked), expected);
    // Slice sizes from 1 up to 1000, more than any row's text, so the last one scans everything at
    // once.
    for (const qsizetype slice : { 1, 2, 3, 5, 8, 1000 }) {
        MatchScan scan(text, asked);
        int slices = 0;
        // Bounds the unfinished calls by the text's length, so a scan that never reports done
        // fails instead of looping; for the empty text the first call must already finish.
        while (!scan.scan(slice))
            QVERIFY(++slices <= text.size());
        QCOMPARE(scan.count(), expected.size());
        QCOMPARE(positionsOf(scan), expected);
    }
}

// "3 of 17": each match's number, known once the whole text is scanned.
void tst_TextSearch::listNumbersTheMatches()
{
    // "ab" occurs at 2, 5 and 10.
    const QString text = "x ab ab x ab";
    MatchScan scan(text, { "ab" });
    // One slice of 5 leaves the scan unfinished, with one match counted so far.
    QVERIFY(!scan.scan(5));
    QCOMPARE(scan.count(), 1);
    QCOMPARE(scan.indexAt(2), std::nullopt); // not before the end: the total is unknown
    // next answers nothing while the scan is unfinished, though one match has been counted.
    QCOMPARE(scan.next(0), std::nullopt);
    while (!scan.scan(5)) { }
    QCOMPARE(scan.count(), 3);
    // indexAt takes a match's start position and gives its zero-based number: 2 gives 0, 5 gives
    // 1, 10 gives 2.
    QCOMPARE(scan.indexAt(2), qsizetype(0));
    QCOMPARE(scan.indexAt(5), qsizetype(1));
    QCOMPARE(scan.indexAt(10), qsizetype(2));
    // 3 lies inside the match at 2 and 0 is before any match; only a start position gets a number.
    QCOMPARE(scan.indexAt(3), std::nullopt); // inside a match
    QCOMPARE(scan.indexAt(0), std::nullopt);
    // The scan keeps the text it was given.
    QCOMPARE(scan.text(), text);
}

void tst_TextSearch::emptyQueryOrTextFindsNothing()
{
    // {} is an empty query, which finds nothing in either direction and gives an empty list.
    QCOMPARE(findForward(QString("abc"), {}, 0), std::nullopt);
    QCOMPARE(findBackward(QString("abc"), {}, 3), std::nullopt);
    QCOMPARE(matchesIn(QString("abc"), {}), QList<qsizetype>());
    QCOMPARE(findForward(QString(), { "a" }, 0), std::nullopt);
    QCOMPARE(findBackward(QString(), { "a" }, 0), std::nullopt);
    // With an empty query the scan is done as soon as it is built, without any call to scan.
    MatchScan scan(QString("abc"), {});
    QVERIFY(scan.isDone());
    QCOMPARE(scan.count(), 0);
    QCOMPARE(scan.next(0), std::nullopt);
    // A default-built scan also counts as done.
    QVERIFY(MatchScan().isDone());
}

// The .moc include below is needed because tst_TextSearch declares Q_OBJECT inside this .cpp file.
ORLO_TEST_GUILESS_MAIN(tst_TextSearch)
#include "tst_textsearch.moc"
