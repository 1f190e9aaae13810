#include "station/capturestation.h"

#include "download/downloadworker.h"
#include "station/archivehandover.h"
#include "station/durablelinefile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {
LoggedOutcome protocolOutcome(const DownloadResult &result)
{
    if (result.fileWriteFailed)
        return LoggedOutcome::WorkingFileFailed;
    if (result.outcome == DownloadOutcome::Broken)
        return LoggedOutcome::Broken;
    return result.stopped ? LoggedOutcome::Stopped : LoggedOutcome::Completed;
}
} // namespace

CaptureStation::CaptureStation(const StationSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_spool(settings.spoolFolder)
    , m_pause(settings.port)
{
    m_portRetry.setInterval(PortRetryMs);
    m_spoolRetry.setInterval(SpoolRetryMs);
    connect(&m_portRetry, &QTimer::timeout, this, &CaptureStation::openPort);
    connect(&m_spoolRetry, &QTimer::timeout, this, &CaptureStation::moveSpool);
    connect(&m_pause, &PortPauseServer::pauseRequested, this, &CaptureStation::pauseRequested);
    connect(&m_pause, &PortPauseServer::pauseEnded, this, &CaptureStation::takePortBack);
}

CaptureStation::~CaptureStation()
{
    m_worker.reset(); // ends the session and waits for its thread
    CloseComPort(m_port);
}

bool CaptureStation::start()
{
    QString reason;
    if (!m_spool.open(&reason)) {
        tell(StationEvent::Kind::SpoolFailed, reason);
        return false;
    }
    tell(StationEvent::Kind::Started, m_settings.port, m_spool.folder());
    // Without the channel the station runs as before: Download finds the port held.
    QString pauseProblem;
    if (!m_pause.listen(&pauseProblem))
        qWarning("%s", qPrintable(pauseProblem));
    // A protocol that an earlier run could not finish goes first.
    m_spool.recoverInterrupted();
    moveSpool();
    // Told at once, not only with the first protocol: a share not mounted
    // yet, or a folder mistyped.
    if (m_archiveReachable && !QFileInfo(m_settings.archiveFolder).isDir()) {
        m_archiveReachable = false;
        tell(StationEvent::Kind::ArchiveUnreachable, QDir::toNativeSeparators(m_settings.archiveFolder),
            m_spool.folder());
    }
    openPort();
    return true;
}

void CaptureStation::stop()
{
    if (m_stopping)
        return;
    m_stopping = true;
    m_portRetry.stop();
    m_spoolRetry.stop();
    if (m_worker)
        m_worker->abort(); // sessionEnded() finishes
    else
        QMetaObject::invokeMethod(this, &CaptureStation::finish, Qt::QueuedConnection);
}

void CaptureStation::openPort()
{
    OpenError error;
    if (m_portState == PortState::Lent)
        return;
    const SerialHandle port = OpenComPort(m_settings.port, m_settings.parameters, &error);
    if (port != InvalidPortHandle) {
        m_port = port;
        m_portRetry.stop();
        if (m_portState != PortState::NotTried) {
            logPortState(LoggedOutcome::PortBack);
            tell(StationEvent::Kind::PortBack, m_settings.port);
        }
        m_portState = PortState::Open;
        startSession();
        return;
    }
    // Told once, as it is logged: the retries stay quiet until the port is back.
    if (m_portState == PortState::NotTried || m_portState == PortState::TakingBack) {
        if (error.kind == OpenFailure::Busy) {
            m_portState = PortState::Busy;
            logPortState(LoggedOutcome::PortBusy);
            tell(StationEvent::Kind::PortBusy, m_settings.port);
        } else {
            m_portState = PortState::NotOpened;
            logPortState(LoggedOutcome::PortNotOpened);
            tell(error.kind == OpenFailure::PermissionDenied ? StationEvent::Kind::PortDenied
                                                             : StationEvent::Kind::PortNotOpened,
                error.detail.isEmpty() ? m_settings.port : m_settings.port + QStringLiteral(": ") + error.detail);
        }
    }
    m_portRetry.start();
}

void CaptureStation::startSession()
{
    m_receiving = std::make_unique<DurableLineFile>(
        m_spool.nextReceivingPath(), Spool::receivingHeader(m_settings.port, m_settings.parameters));
    m_worker = std::make_unique<DownloadWorker>(*m_port, *m_receiving);
    // Told with the first line: a stray byte that starts a transfer and
    // brings no line must not add a line to the journal each time.
    connect(m_worker.get(), &DownloadWorker::received, this, [this, told = false](qint64, qint64 lines) mutable {
        if (!told && lines > 0) {
            told = true;
            tell(StationEvent::Kind::Receiving);
        }
    });
    connect(m_worker.get(), &DownloadWorker::finished, this, &CaptureStation::sessionEnded, Qt::QueuedConnection);
    m_worker->start();
}

void CaptureStation::sessionEnded()
{
    m_worker->wait();
    const DownloadResult result = m_worker->result();
    m_worker.reset();
    const std::unique_ptr<DurableLineFile> received = std::move(m_receiving);
    const bool gone = result.outcome == DownloadOutcome::Broken || result.outcome == DownloadOutcome::PortLost;
    // Polling goes on at once; archiving waits for nothing on the line.
    if (!gone && !m_stopping && !m_pauseWanted)
        startSession();

    std::optional<SpoolItem> protocol;
    if (result.outcome == DownloadOutcome::Completed || result.outcome == DownloadOutcome::Broken) {
        if (result.lines > 0)
            protocol = keepProtocol(result, received->path());
        else
            noLineCame();
    }
    if (gone)
        portLost(); // moves the spool with its line
    else
        moveSpool();
    if (protocol && QFileInfo::exists(protocol->path)) {
        StationEvent spooled;
        spooled.kind = StationEvent::Kind::Spooled;
        spooled.outcome = protocol->entry.outcome;
        spooled.bytes = protocol->entry.bytesReceived;
        spooled.lines = protocol->entry.lines;
        emit event(spooled);
    }
    if (m_stopping)
        finish();
    else if (m_pauseWanted)
        lendPort();
}

std::optional<SpoolItem> CaptureStation::keepProtocol(const DownloadResult &result, const QString &receivingPath)
{
    DownloadLogEntry entry;
    entry.end = QDateTime::currentDateTime();
    entry.port = m_settings.port;
    entry.parameters = m_settings.parameters;
    entry.outcome = protocolOutcome(result);
    entry.bytesReceived = result.bytesReceived;
    m_toldNoData = false;
    QString reason;
    std::optional<SpoolItem> item = m_spool.seal(receivingPath, entry, &reason);
    if (!item)
        tell(StationEvent::Kind::SpoolFailed, reason);
    return item;
}

void CaptureStation::noLineCame()
{
    // Noise on a line nobody sends on would otherwise fill the archive with
    // empty protocols; told once until a protocol comes.
    if (m_toldNoData)
        return;
    m_toldNoData = true;
    tell(StationEvent::Kind::NoData);
}

void CaptureStation::pauseRequested()
{
    if (m_stopping)
        return;
    m_pauseWanted = true;
    // Polling ends at once; a protocol under way ends first (sessionEnded).
    if (m_worker)
        m_worker->requestCancel();
    else
        lendPort();
}

void CaptureStation::lendPort()
{
    m_portRetry.stop();
    CloseComPort(m_port);
    m_port = InvalidPortHandle;
    m_portState = PortState::Lent;
    logPortState(LoggedOutcome::PortPaused);
    tell(StationEvent::Kind::PortPaused, m_settings.port);
    m_pause.grant();
}

void CaptureStation::takePortBack()
{
    m_pauseWanted = false;
    if (m_stopping)
        return;
    if (m_portState != PortState::Lent) {
        // The program gave up before the protocol under way had ended.
        if (!m_worker && m_portState == PortState::Open)
            startSession();
        return;
    }
    m_portState = PortState::TakingBack;
    openPort();
}

void CaptureStation::portLost()
{
    CloseComPort(m_port);
    m_port = InvalidPortHandle;
    m_portState = PortState::Lost;
    // The protocol it cut short is told first, as the log has it.
    logPortState(LoggedOutcome::PortLost);
    tell(StationEvent::Kind::PortLost, m_settings.port);
    if (!m_stopping)
        m_portRetry.start();
}

void CaptureStation::logPortState(LoggedOutcome outcome)
{
    DownloadLogEntry entry;
    entry.end = QDateTime::currentDateTime();
    entry.port = m_settings.port;
    entry.parameters = m_settings.parameters;
    entry.outcome = outcome;
    QString reason;
    if (!m_spool.add(entry, &reason))
        tell(StationEvent::Kind::SpoolFailed, reason);
    moveSpool();
}

void CaptureStation::moveSpool()
{
    const QStringList paths = m_spool.items();
    for (const QString &path : paths) {
        QString reason;
        std::optional<SpoolItem> item = m_spool.read(path, &reason);
        if (!item) {
            tell(StationEvent::Kind::SpoolFailed, reason);
            continue;
        }
        const HandOverResult result = handOver(m_settings.archiveFolder, m_spool, *item);
        if (result.status == HandOverResult::Status::SpoolFailed) {
            tell(StationEvent::Kind::SpoolFailed, result.reason);
            return;
        }
        if (result.status == HandOverResult::Status::ArchiveFailed) {
            if (m_archiveReachable) {
                m_archiveReachable = false;
                tell(StationEvent::Kind::ArchiveUnreachable, result.reason, m_spool.folder());
            }
            if (!m_stopping)
                m_spoolRetry.start();
            return;
        }
        if (!m_archiveReachable) {
            m_archiveReachable = true;
            tell(StationEvent::Kind::ArchiveReachable);
        }
        if (!item->hasText)
            continue;
        StationEvent archived;
        archived.kind = StationEvent::Kind::Archived;
        archived.outcome = item->entry.outcome;
        archived.file = item->entry.archiveFile;
        archived.bytes = item->entry.bytesReceived;
        archived.lines = item->entry.lines;
        if (item->entry.archiveFile.isEmpty()) {
            archived.kind = StationEvent::Kind::KeptAsText;
            archived.file = result.keptText;
            archived.position = result.unstorable;
        }
        emit event(archived);
    }
    m_spoolRetry.stop();
}

void CaptureStation::tell(StationEvent::Kind kind, const QString &detail, const QString &file)
{
    StationEvent told;
    told.kind = kind;
    told.detail = detail;
    told.file = file;
    emit event(told);
}

void CaptureStation::finish()
{
    CloseComPort(m_port);
    m_port = InvalidPortHandle;
    tell(StationEvent::Kind::Stopped);
    emit finished();
}
