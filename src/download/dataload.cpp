/*
 * Runs the download window: the constructor truncates the working file, wires the DownloadWorker's
 * signals to the bar, the status line and Cancel, and starts the worker's thread. Stage and counts
 * arrive by separate signals and are kept in members, so showProgress always redraws the line from
 * all four. On finished, transferFinished waits for the thread, flushes and closes the file,
 * writes the result into AppState and ends the dialog. m_finished gates closeEvent and reject.
 */
#include "download/dataload.h"
#include "ui_dataload.h"

#include "base/appstate.h"
#include "documents/workingfile.h"
#include "download/downloadworker.h"
#include "download/receivedtext.h"
#include "i18n/localizeform.h"
#include "widgets/dialogsizing.h"
#include "widgets/enterkey.h"

#include <QCloseEvent>

DataLoad::DataLoad(QWidget *parent, quint32 seed)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_ui(std::make_unique<Ui::DataLoad>())
    , m_workingFile(WorkingFile())
{
    m_ui->setupUi(this);
    LocalizeForm(*this);
    fixDialogSize(*this);
    useLegacyEnterKey(*this);

    // On failure m_worker stays null, so exec() returns Rejected without showing the window and
    // nothing polls.
    if (!m_workingFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        appState().LastDownload.end = DownloadReport::End::NoWorkingFile;
        appState().LastDownload.fileError = m_workingFile.errorString();
        return;
    }
    m_ui->ProgressBar1->setRange(0, BarMaximum);
    m_ui->ProgressBar1->setValue(0);

    Q_ASSERT(appState().PortHandle != InvalidPortHandle);
    m_worker = std::make_unique<DownloadWorker>(*appState().PortHandle, m_workingFile, seed);
    connect(m_worker.get(), &DownloadWorker::progress, m_ui->ProgressBar1, &QProgressBar::setValue);
    // With Label2 as context these lambdas run on the window's thread, whichever thread emits;
    // each stores its half and redraws the whole line.
    connect(m_worker.get(), &DownloadWorker::received, m_ui->Label2, [this](qint64 bytes, qint64 lines) {
        m_bytes = bytes;
        m_lines = lines;
        showProgress();
    });
    connect(m_worker.get(), &DownloadWorker::stageChanged, m_ui->Label2, [this](DownloadStage stage, int secondsLeft) {
        m_stage = stage;
        m_secondsLeft = secondsLeft;
        showProgress();
    });
    // Once bytes arrive the session no longer accepts a cancel, so the button goes grey.
    connect(m_worker.get(), &DownloadWorker::transferStarted, m_ui->CancelButton,
        [this] { m_ui->CancelButton->setEnabled(false); });
    connect(m_worker.get(), &DownloadWorker::finished, this, &DataLoad::transferFinished);
    connect(m_ui->CancelButton, &QPushButton::clicked, this, &DataLoad::CancelButton_Click);
    showProgress();
    m_worker->start();
}

DataLoad::~DataLoad()
{
    // A window torn down mid-download stops its thread before the file goes.
    m_worker.reset();
}

int DataLoad::exec()
{
    return m_worker ? QDialog::exec() : int(Rejected);
}

void DataLoad::CancelButton_Click()
{
    // The worker ends at once and reports; transferFinished closes the window.
    if (m_worker->requestCancel())
        m_ui->CancelButton->setEnabled(false);
}

void DataLoad::transferFinished()
{
    // finished is emitted as the thread's last step, so this wait is short; result() is read only
    // after it.
    m_worker->wait();
    const DownloadResult &result = m_worker->result();
    DownloadReport report;
    report.end = DownloadReport::End::Ended;
    report.outcome = result.outcome;
    report.failureReason = result.failureReason;
    report.fileWriteFailed = result.fileWriteFailed;
    report.bytesReceived = result.bytesReceived;
    closeWorkingFile(report);
    // Completed and Broken are set only after a start byte was read, so something arrived;
    // Cancelled and PortLost mean polling ended with nothing.
    const bool received = result.outcome == DownloadOutcome::Completed || result.outcome == DownloadOutcome::Broken;
    if (received) {
        m_stage = DownloadStage::Ended;
        showProgress();
    }
    AppState &state = appState();
    state.DialogOk = received ? FlagTrue : FlagFalse;
    state.LineBuffer = result.lineBuffer;
    state.LastDownload = report;
    // Set before done() so that closeEvent and reject let the close pass.
    m_finished = true;
    done(received ? Accepted : Rejected);
}

void DataLoad::showProgress()
{
    m_ui->Label2->setText(progressText(m_stage, m_bytes, m_lines, m_secondsLeft));
}

void DataLoad::closeWorkingFile(DownloadReport &report)
{
    // Bytes still in Qt's buffer reach the disk only at flush; a failure here counts as a write
    // failure too.
    if (!m_workingFile.flush())
        report.fileWriteFailed = true;
    if (report.fileWriteFailed)
        report.fileError = m_workingFile.errorString();
    m_workingFile.close();
}

void DataLoad::closeEvent(QCloseEvent *event)
{
    // No close box: only the end of the download or Cancel closes the window.
    if (m_finished)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void DataLoad::reject()
{
    // Esc presses Cancel, and only while Cancel can be pressed; the window
    // itself closes only when the download has ended.
    if (m_finished)
        QDialog::reject();
    else if (m_ui->CancelButton->isEnabled())
        m_ui->CancelButton->click();
}
