#pragma once
// Which records the archive window shows: those of the days from..to (a
// record whose time cannot be read always shows), and while a text is
// searched for, only those whose protocol holds it, as they are found.
#include <QDate>
#include <QSet>
#include <QSortFilterProxyModel>

class ArchiveRecordModel;

class ArchiveRecordFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit ArchiveRecordFilter(ArchiveRecordModel &records, QObject *parent = nullptr);

    // Either day may be invalid: no limit on that side.
    void setDays(const QDate &from, const QDate &to);
    // A search starts: no record matches until its protocol is found.
    void startMatching();
    // Protocols found to hold the text, by their file names.
    void addMatches(const QStringList &files);
    // No search: every record of the days matches.
    void stopMatching();
    bool isMatching() const { return m_matching; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    ArchiveRecordModel &m_records;
    QDate m_from, m_to;
    bool m_matching = false;
    QSet<QString> m_matches;
};
