#pragma once
// Every match of a query in a text, found a slice at a time, so that the
// window can count the matches of a 10 MB protocol between its other events.
// Matches are found left to right without overlap, as findForward() steps
// through them. Once the whole text is scanned, the list answers "which
// match is this" and "which comes next" at once.
#include "documents/textsearch.h"

#include <QString>
#include <optional>
#include <vector>

class MatchScan
{
public:
    MatchScan() = default;
    // Keeps its own copy of the text: the view may change meanwhile.
    MatchScan(QString text, SearchQuery query);

    // Scans about `characters` more characters of the text (the rest, when
    // fewer are left); true once the whole text is scanned.
    bool scan(qsizetype characters);
    bool isDone() const { return m_scanned >= m_text.size(); }
    // The matches found so far.
    qsizetype count() const { return qsizetype(m_positions.size()); }

    const QString &text() const { return m_text; }
    const SearchQuery &query() const { return m_query; }

    // Once done: the number of the match that starts at `position` (0 for
    // the first), if one does.
    std::optional<qsizetype> indexAt(qsizetype position) const;
    // Once done: as findForward() and findBackward(), from the list.
    std::optional<FoundMatch> next(qsizetype from) const;
    std::optional<FoundMatch> previous(qsizetype to) const;

private:
    QString m_text;
    SearchQuery m_query;
    qsizetype m_scanned = 0; // where the next slice starts looking
    // The view counts its characters in int; half the memory of qsizetype
    // for a one-letter query over a large protocol.
    std::vector<int> m_positions;
};
