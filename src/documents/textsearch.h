#pragma once
// Finding a text in the view's text, for the find bar. The text is searched
// as the view shows it, character by character: without "match case" every
// letter matches its other case (ä and Ä, ß and ẞ), one character for one, so
// a match is as long as what was asked for. A search that runs off one end of
// the text goes on from the other end and says so.
//
// Large texts are counted a slice at a time by MatchScan (matchscan.h); the
// functions here answer at once for the match nearest to the cursor.
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

struct SearchQuery
{
    QString text;
    Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive;

    bool isEmpty() const { return text.isEmpty(); }
    bool operator==(const SearchQuery &) const = default;
};

struct FoundMatch
{
    qsizetype position = 0;
    qsizetype length = 0;
    // Found only by going on from the other end of the text.
    bool wrapped = false;

    bool operator==(const FoundMatch &) const = default;
};

// The text as the view shows it: a no-break space looks like a space and is
// found by one. Every character keeps its place.
QString shownText(QString text);

// The query as it is matched against shownText().
SearchQuery shownQuery(SearchQuery query);

// The first match that starts at or after `from`; failing that, the first
// match of the text, marked as wrapped.
std::optional<FoundMatch> findForward(QStringView text, const SearchQuery &query, qsizetype from);

// The last match that ends at or before `to`; failing that, the last match of
// the text, marked as wrapped.
std::optional<FoundMatch> findBackward(QStringView text, const SearchQuery &query, qsizetype to);

// The positions of the matches in `text`, left to right, each search going on
// after the end of the match before, so that matches never overlap.
QList<qsizetype> matchesIn(QStringView text, const SearchQuery &query);
