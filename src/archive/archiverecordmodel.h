#pragma once
// The archive's records as a table for a view: one row per record, newest
// first, in the columns below. Only the rows on screen are asked for their
// texts, so a log of many thousand lines shows at once. The header texts are
// string-table numbers (header data, Qt::UserRole) until LocalizeForm sets
// them, as for every list of a window.
#include "archive/archiverecords.h"

#include <QAbstractTableModel>

class ArchiveRecordModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { TimeColumn, PortColumn, OutcomeColumn, LinesColumn, FileColumn, CheckColumn, ColumnCount };

    explicit ArchiveRecordModel(QObject *parent = nullptr);

    void setRecords(QList<ArchiveRecord> records);
    const QList<ArchiveRecord> &records() const { return m_records; }
    const ArchiveRecord &record(int row) const { return m_records.at(row); }

    // The records of downloads.csv are being checked anew.
    void checkStarted();
    // A check has ended: its marks go to the records (see markRecords).
    void checkFinished(const ArchiveCheck &check);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(
        int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;

private:
    QString text(const ArchiveRecord &record, int column) const;
    void checkColumnChanged();

    QList<ArchiveRecord> m_records;
    QStringList m_headers;
};
