/*
 * A table model over a list of ArchiveRecord. setRecords() resets it. checkStarted() sets
 * protected records to Pending and clears their problems, and checkFinished() applies
 * markRecords(). Both report a change only in the check column. Header text is kept in m_headers,
 * which starts as the tag numbers. The UserRole of a header gives that tag, so a caller can
 * translate it and set the result through setHeaderData().
 */
#include "archive/archiverecordmodel.h"

#include "archive/archivereport.h"
#include "i18n/stringtable.h"

namespace {
// The string-table numbers of the column headers.
const QStringList HeaderTags { QStringLiteral("1272"), QStringLiteral("1273"), QStringLiteral("1274"),
    QStringLiteral("1275"), QStringLiteral("1000"), QStringLiteral("1276") };

QString checkText(const ArchiveRecord &record)
{
    switch (record.check) {
    case ArchiveRecord::Check::Pending:
        return ResText(1284);
    case ArchiveRecord::Check::Sound:
        return ResText(1282);
    case ArchiveRecord::Check::Unprotected:
        return ResText(1283);
    case ArchiveRecord::Check::Faulty:
        break;
    }
    // A faulty record shows string 1231 for one problem, and otherwise 1232 with the count.
    const qsizetype problems = record.problems.size();
    return problems == 1 ? ResText(1231) : ResText(1232).arg(problems);
}

// The moment on this computer's clock: the day as the language writes it,
// the time to the second, as archive names give it.
QString localTimeText(const ArchiveRecord &record)
{
    // A time that could not be read shows the record's own text unchanged.
    if (!record.time.isValid())
        return record.timeText;
    // The day comes from localDay and the clock time from converting time to local time.
    return dayText(record.localDay) + QLatin1Char(' ')
        + record.time.toLocalTime().time().toString(QStringLiteral("HH:mm:ss"));
}
} // namespace

ArchiveRecordModel::ArchiveRecordModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers(HeaderTags)
{
}

void ArchiveRecordModel::setRecords(QList<ArchiveRecord> records)
{
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

void ArchiveRecordModel::checkStarted()
{
    for (ArchiveRecord &record : m_records) {
        // Unprotected records are not checked, so their state stays as it is.
        if (record.isProtected()) {
            record.check = ArchiveRecord::Check::Pending;
            record.problems.clear();
        }
    }
    checkColumnChanged();
}

void ArchiveRecordModel::checkFinished(const ArchiveCheck &check)
{
    markRecords(m_records, check);
    checkColumnChanged();
}

void ArchiveRecordModel::checkColumnChanged()
{
    // With no rows there is no range to signal.
    if (!m_records.isEmpty())
        emit dataChanged(index(0, CheckColumn), index(int(m_records.size()) - 1, CheckColumn));
}

int ArchiveRecordModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int ArchiveRecordModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ArchiveRecordModel::text(const ArchiveRecord &record, int column) const
{
    switch (column) {
    case TimeColumn:
        return localTimeText(record);
    case PortColumn:
        return record.port;
    case OutcomeColumn:
        return record.outcome;
    case LinesColumn:
        return record.lines;
    case FileColumn:
        return record.file;
    case CheckColumn:
        return checkText(record);
    }
    return {};
}

QVariant ArchiveRecordModel::data(const QModelIndex &index, int role) const
{
    // A row beyond the list gives an empty value.
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    const ArchiveRecord &record = m_records.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return text(record, index.column());
    case Qt::ToolTipRole:
        // The tooltip lists the problems one per line.
        if (index.column() == CheckColumn && !record.problems.isEmpty())
            return record.problems.join(QLatin1Char('\n'));
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == LinesColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    return {};
}

QVariant ArchiveRecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the columns are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // UserRole gives the tag number whatever text the header currently shows.
    if (role == Qt::UserRole)
        return HeaderTags.at(section);
    if (role == Qt::DisplayRole)
        return m_headers.at(section);
    return {};
}

bool ArchiveRecordModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    // Only the edit and display roles change a header's text; other roles are refused.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount
        || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}
