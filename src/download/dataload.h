#pragma once
// The modal window in which one download runs: it creates the working file,
// polls the controller until it sends, and closes itself once the line has
// fallen silent (DialogOk -1) or after Cancel while polling (DialogOk 0);
// AppState::LastDownload tells its command how it ended.
// The wire work runs on a DownloadWorker thread; the window only shows it:
// the bar, and under the message a line with the stage the download is in
// and what has arrived.
#include "download/downloadsession.h"
#include "download/receivedtext.h"

#include <QDialog>
#include <QFile>
#include <memory>

class DownloadWorker;

namespace Ui {
class DataLoad;
}

class DataLoad : public QDialog
{
    Q_OBJECT
public:
    // Load: creates the working file and starts polling the open port,
    // AppState::PortHandle.
    explicit DataLoad(QWidget *parent = nullptr, quint32 seed = clockSeed());
    ~DataLoad() override;

    // Without a working file nothing polls, and the window does not show.
    int exec() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void CancelButton_Click();
    void transferFinished();
    void closeWorkingFile(DownloadReport &report);
    void showProgress();

    std::unique_ptr<Ui::DataLoad> m_ui;
    QFile m_workingFile;
    std::unique_ptr<DownloadWorker> m_worker;
    bool m_finished = false;
    DownloadStage m_stage = DownloadStage::Waiting;
    int m_secondsLeft = 0;
    qint64 m_bytes = 0;
    qint64 m_lines = 0;
};
