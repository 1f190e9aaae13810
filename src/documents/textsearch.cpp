/*
 * Searches run over a QStringView. shownText() maps a no-break space to a space without moving any
 * character, and shownQuery() does the same to the query, so that both sides agree. findForward()
 * and findBackward() make one pass toward an end of the text, then a wrapped pass from the other
 * end. matchesIn() lists matches that never overlap.
 */
#include "documents/textsearch.h"

#include <algorithm>

namespace {
constexpr QChar NoBreakSpace(0x00A0);
} // namespace

QString shownText(QString text)
{
    text.replace(NoBreakSpace, QLatin1Char(' '));
    return text;
}

SearchQuery shownQuery(SearchQuery query)
{
    query.text = shownText(std::move(query.text));
    return query;
}

std::optional<FoundMatch> findForward(QStringView text, const SearchQuery &query, qsizetype from)
{
    if (query.isEmpty())
        return std::nullopt;
    const qsizetype length = query.text.size();
    from = std::clamp<qsizetype>(from, 0, text.size());
    qsizetype found = text.indexOf(query.text, from, query.caseSensitivity);
    if (found >= 0)
        return FoundMatch { found, length, false };
    // From the top again, up to the matches already looked at.
    const QStringView before = text.first(std::min(text.size(), from + length - 1));
    found = before.indexOf(query.text, 0, query.caseSensitivity);
    if (found >= 0)
        return FoundMatch { found, length, true };
    return std::nullopt;
}

std::optional<FoundMatch> findBackward(QStringView text, const SearchQuery &query, qsizetype to)
{
    if (query.isEmpty())
        return std::nullopt;
    const qsizetype length = query.text.size();
    to = std::clamp<qsizetype>(to, 0, text.size());
    // first(to) holds only matches that end at or before `to`; fewer than `length` characters
    // cannot hold one.
    qsizetype found = to >= length ? text.first(to).lastIndexOf(query.text, query.caseSensitivity) : -1;
    if (found >= 0)
        return FoundMatch { found, length, false };
    // From the bottom again, down to the matches already looked at.
    const qsizetype start = std::max<qsizetype>(0, to - length + 1);
    found = text.sliced(start).lastIndexOf(query.text, query.caseSensitivity);
    if (found >= 0)
        return FoundMatch { start + found, length, true };
    return std::nullopt;
}

QList<qsizetype> matchesIn(QStringView text, const SearchQuery &query)
{
    QList<qsizetype> positions;
    if (query.isEmpty())
        return positions;
    // Each search resumes after the whole match, so "aa" in "aaaa" is found at 0 and 2, not at 1.
    for (qsizetype at = text.indexOf(query.text, 0, query.caseSensitivity); at >= 0;
         at = text.indexOf(query.text, at + query.text.size(), query.caseSensitivity))
        positions << at;
    return positions;
}
