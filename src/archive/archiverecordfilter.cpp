/*
 * A proxy over ArchiveRecordModel that hides rows outside the day range and, during a search, rows
 * not yet found to match. Each setter calls invalidateRowsFilter(), so the view refilters at once.
 */
#include "archive/archiverecordfilter.h"

#include "archive/archiverecordmodel.h"

ArchiveRecordFilter::ArchiveRecordFilter(ArchiveRecordModel &records, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_records(records)
{
    setSourceModel(&records);
}

void ArchiveRecordFilter::setDays(const QDate &from, const QDate &to)
{
    m_from = from;
    m_to = to;
    invalidateRowsFilter();
}

void ArchiveRecordFilter::startMatching()
{
    m_matching = true;
    // The previous search's matches are dropped, so nothing shows until new ones arrive.
    m_matches.clear();
    invalidateRowsFilter();
}

void ArchiveRecordFilter::addMatches(const QStringList &files)
{
    for (const QString &file : files)
        m_matches.insert(file);
    invalidateRowsFilter();
}

void ArchiveRecordFilter::stopMatching()
{
    m_matching = false;
    m_matches.clear();
    invalidateRowsFilter();
}

bool ArchiveRecordFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const ArchiveRecord &record = m_records.record(sourceRow);
    // A record with an invalid local day always passes the day test.
    if (record.localDay.isValid()
        && ((m_from.isValid() && record.localDay < m_from) || (m_to.isValid() && record.localDay > m_to)))
        return false;
    // While matching, a record without a file never shows.
    return !m_matching || (!record.file.isEmpty() && m_matches.contains(record.file));
}
