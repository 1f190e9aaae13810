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
{
    m_portRetry.setInterval(PortRetryMs);
    m_spoolRetry.setInterval(SpoolRetryMs);
    connect(&m_portRetry, &QTimer::timeout, this, &CaptureStation::openPort);
    connect(&m_spoolRetry, &QTimer::timeout, this, &CaptureStation::moveSpool);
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
    if (m_portState == PortState::NotTried) {
        if (error.kind == OpenFailure::Busy) {
            m_portState = PortState::Busy;
            logPortState(LoggedOutcome::PortBusy);
            tell(StationEvent::Kind::PortBusy, m_settings.port);
        } else {
            m_portState = PortState::NotOpened;
            logPortState(LoggedOutcome::PortNotOpened);
            tell(StationEvent::Kind::PortNotOpened,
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
    connect(m_worker.get(), &DownloadWorker::transferStarted, this, [this] { tell(StationEvent::Kind::Receiving); });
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
    if (!gone && !m_stopping)
        startSession();

    std::optional<SpoolItem> protocol;
    if (result.outcome == DownloadOutcome::Completed || result.outcome == DownloadOutcome::Broken)
        protocol = keepProtocol(result, received->path());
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
}

std::optional<SpoolItem> CaptureStation::keepProtocol(const DownloadResult &result, const QString &receivingPath)
{
    DownloadLogEntry entry;
    entry.end = QDateTime::currentDateTime();
    entry.port = m_settings.port;
    entry.parameters = m_settings.parameters;
    entry.outcome = protocolOutcome(result);
    entry.bytesReceived = result.bytesReceived;
    QString reason;
    std::optional<SpoolItem> item = m_spool.seal(receivingPath, entry, &reason);
    if (!item)
        tell(StationEvent::Kind::SpoolFailed, reason);
    return item;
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
