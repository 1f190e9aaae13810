#include "documents/textsearch.h"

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
    qsizetype found = from <= text.size() ? text.indexOf(query.text, from, query.caseSensitivity) : -1;
    if (found >= 0)
        return FoundMatch { found, length, false };
    found = text.indexOf(query.text, 0, query.caseSensitivity);
    if (found >= 0)
        return FoundMatch { found, length, true };
    return std::nullopt;
}

std::optional<FoundMatch> findBackward(QStringView text, const SearchQuery &query, qsizetype to)
{
    if (query.isEmpty())
        return std::nullopt;
    const qsizetype length = query.text.size();
    const qsizetype lastStart = std::min(to, text.size()) - length;
    qsizetype found = lastStart >= 0 ? text.lastIndexOf(query.text, lastStart, query.caseSensitivity) : -1;
    if (found >= 0)
        return FoundMatch { found, length, false };
    found = text.lastIndexOf(query.text, query.caseSensitivity);
    if (found >= 0)
        return FoundMatch { found, length, true };
    return std::nullopt;
}

QList<qsizetype> matchesIn(QStringView text, const SearchQuery &query)
{
    QList<qsizetype> positions;
    if (query.isEmpty())
        return positions;
    for (qsizetype at = text.indexOf(query.text, 0, query.caseSensitivity); at >= 0;
         at = text.indexOf(query.text, at + query.text.size(), query.caseSensitivity))
        positions << at;
    return positions;
}
