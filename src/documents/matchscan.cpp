/*
 * Finds the matches of a query in its own copy of a text, a slice at a time. Each scan() moves
 * m_scanned forward and appends match starts to m_positions, which stays sorted in ascending
 * order. indexAt(), next() and previous() answer only after isDone(), by binary search over that
 * list.
 */
#include "documents/matchscan.h"

#include <algorithm>

MatchScan::MatchScan(QString text, SearchQuery query)
    : m_text(std::move(text))
    , m_query(std::move(query))
{
    // An empty query matches nothing. Marking the whole text as scanned makes the scan done at
    // once, with no positions.
    if (m_query.isEmpty())
        m_scanned = m_text.size();
}

bool MatchScan::scan(qsizetype characters)
{
    if (isDone())
        return true;
    const qsizetype length = m_query.text.size();
    // A match belongs to the slice it starts in; it may reach into the next.
    const qsizetype sliceEnd = std::min(m_text.size(), m_scanned + std::max<qsizetype>(characters, 1));
    // The window reaches length - 1 past sliceEnd so that a match starting just before it is
    // whole. With m_scanned 0, characters 10 and a query of 3, the window has 12 characters, a
    // match at 9 is kept, and m_scanned becomes 12.
    const QStringView window = QStringView(m_text).first(std::min(m_text.size(), sliceEnd + length - 1));
    qsizetype at = window.indexOf(m_query.text, m_scanned, m_query.caseSensitivity);
    while (at >= 0 && at < sliceEnd) {
        m_positions.push_back(int(at));
        at = window.indexOf(m_query.text, at + length, m_query.caseSensitivity);
    }
    // The next slice starts after the last match, so that none overlaps it.
    m_scanned = m_positions.empty() ? sliceEnd : std::max<qsizetype>(sliceEnd, m_positions.back() + length);
    if (m_scanned >= m_text.size())
        m_scanned = m_text.size();
    return isDone();
}

std::optional<qsizetype> MatchScan::indexAt(qsizetype position) const
{
    const auto found = std::lower_bound(m_positions.cbegin(), m_positions.cend(), position);
    if (!isDone() || found == m_positions.cend() || *found != position)
        return std::nullopt;
    return found - m_positions.cbegin();
}

std::optional<FoundMatch> MatchScan::next(qsizetype from) const
{
    if (!isDone() || m_positions.empty())
        return std::nullopt;
    const qsizetype length = m_query.text.size();
    const auto found = std::lower_bound(m_positions.cbegin(), m_positions.cend(), from);
    if (found != m_positions.cend())
        return FoundMatch { *found, length, false };
    // With no match at or after `from`, the search starts over at the first match, with the last
    // field set.
    return FoundMatch { m_positions.front(), length, true };
}

std::optional<FoundMatch> MatchScan::previous(qsizetype to) const
{
    if (!isDone() || m_positions.empty())
        return std::nullopt;
    const qsizetype length = m_query.text.size();
    // The first match that ends after `to`; the one before it is the answer.
    const auto after = std::upper_bound(m_positions.cbegin(), m_positions.cend(), to - length);
    // With `to` 10 and length 3, matches at 5, 7 and 8 give 7, the last one that ends by 10. With
    // none, the search wraps to the last match.
    if (after != m_positions.cbegin())
        return FoundMatch { *std::prev(after), length, false };
    return FoundMatch { m_positions.back(), length, true };
}
