#pragma once
// The archive window: the records of the archive's logs, newest first, with
// their check (made in the background when the window opens), a search
// through the protocols' text, a range of days, and what can be done with
// the records chosen: Open one in the main window, Export PDF files, Verify
// the folder. Everything slow runs on threads of its own, so the table shows
// at once and the window answers while a search or check goes on.
#include "archive/archiveverifier.h"

#include <QDialog>
#include <memory>

class ArchiveCheckRunner;
struct ArchiveRecord;
class ArchiveRecordFilter;
class ArchiveRecordModel;
class ArchiveSearchRunner;
class CommandWindow;

namespace Ui {
class FrmArchiveBrowser;
}

class FrmArchiveBrowser : public QDialog
{
    Q_OBJECT
public:
    // The records of `folder`; Open brings a protocol into `window`.
    FrmArchiveBrowser(CommandWindow &window, const QString &folder);
    ~FrmArchiveBrowser() override;

    // What the window is still busy with, for those who wait on it.
    bool isSearching() const;
    bool isChecking() const;

private:
    void txtFind_Change();
    void lvwRecords_DblClick(const QModelIndex &index);
    void lvwRecords_SelectionChange();
    void cmdOpen_Click();
    void cmdExport_Click();
    void cmdVerify_Click();
    void searcher_Found(const QStringList &files);
    void searcher_Progress(qsizetype done, qsizetype total);
    void searcher_Finished();
    void checker_Finished(const ArchiveCheck &check);

    void setUpTable();
    void setUpDays();
    void connectControls();
    void showDays();
    void showCount();
    void showResult(const QStringList &lines);
    void openRecord(const QModelIndex &index);
    const ArchiveRecord *recordAt(const QModelIndex &index) const;
    QString pathOf(const ArchiveRecord &record) const;
    QStringList selectedFiles() const;
    QString exportFolder(const QString &firstOutputName);

    std::unique_ptr<Ui::FrmArchiveBrowser> m_ui;
    CommandWindow &m_window;
    QString m_folder;
    std::unique_ptr<ArchiveRecordModel> m_records;
    std::unique_ptr<ArchiveRecordFilter> m_filter;
    // Last, so that their threads end before anything they report to goes.
    std::unique_ptr<ArchiveSearchRunner> m_searcher;
    std::unique_ptr<ArchiveCheckRunner> m_checker;
    bool m_verifyAsked = false;
};
