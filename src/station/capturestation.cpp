#include "station/capturestation.h"

#include "archive/archivetemporary.h"
#include "download/downloadworker.h"
#include "station/archivehandover.h"
#include "station/durablelinefile.h"

#include <QDateTime>
#include <algorithm>
#include <QDir>
#include <QFile>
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
    m_heldRetry.setInterval(DurableLineFile::RetryMs);
    connect(&m_portRetry, &QTimer::timeout, this, &CaptureStation::openPort);
    connect(&m_spoolRetry, &QTimer::timeout, this, &CaptureStation::moveSpool);
    connect(&m_heldRetry, &QTimer::timeout, this, &CaptureStation::retryHeld);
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
    // What a run killed while archiving left behind goes, and a protocol
    // that it could not finish goes first.
    removeLeftoverTemporaries(m_settings.archiveFolder);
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
    m_heldRetry.stop();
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
    received->close(); // Windows removes no file that is still open
    const bool gone = result.outcome == DownloadOutcome::Broken || result.outcome == DownloadOutcome::PortLost;
    // Polling goes on at once; archiving waits for nothing on the line.
    if (!gone && !m_stopping && !m_pauseWanted)
        startSession();

    std::optional<SpoolItem> protocol;
    if (result.outcome == DownloadOutcome::Completed || result.outcome == DownloadOutcome::Broken) {
        if (result.lines > 0) {
            protocol = keepProtocol(result, *received);
        } else {
            QFile::remove(received->path()); // nothing in it worth keeping
            noLineCame();
        }
    }
    if (gone)
        portLost(); // moves the spool with its line
    else
        moveSpool();
    if (protocol && isHeld(protocol->path)) {
        StationEvent held;
        held.kind = StationEvent::Kind::HeldInMemory;
        held.bytes = protocol->entry.bytesReceived;
        held.lines = protocol->entry.lines;
        held.detail = m_heldReason;
        emit event(held);
    } else if (protocol && QFileInfo::exists(protocol->path)) {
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

std::optional<SpoolItem> CaptureStation::keepProtocol(const DownloadResult &result, const DurableLineFile &received)
{
    DownloadLogEntry entry;
    entry.end = QDateTime::currentDateTime();
    entry.port = m_settings.port;
    entry.parameters = m_settings.parameters;
    entry.outcome = protocolOutcome(result);
    entry.bytesReceived = result.bytesReceived;
    // Every line is in memory as well: the spool refusing some loses none.
    if (!received.failure().isEmpty())
        tell(StationEvent::Kind::SpoolFailed, received.failure());
    m_toldNoData = false;
    SpoolItem item = m_spool.protocolItem(received, entry);
    keep(item);
    return item;
}

bool CaptureStation::keep(SpoolItem item)
{
    if (m_spool.store(item, &m_heldReason))
        return true;
    m_held.append(item);
    if (!m_stopping)
        m_heldRetry.start();
    return false;
}

void CaptureStation::keepHeld()
{
    while (!m_held.isEmpty()) {
        if (!m_spool.store(m_held.first(), &m_heldReason))
            return;
        m_held.removeFirst();
    }
    m_heldRetry.stop();
}

void CaptureStation::retryHeld()
{
    if (m_archiveReachable)
        moveSpool(); // straight into the archive folder, should the spool still refuse
    else
        keepHeld();
}

bool CaptureStation::isHeld(const QString &path) const
{
    return std::any_of(m_held.cbegin(), m_held.cend(), [&path](const SpoolItem &item) { return item.path == path; });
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
    if (!keep(m_spool.logItem(entry)))
        tell(StationEvent::Kind::SpoolFailed, m_heldReason);
    moveSpool();
}

void CaptureStation::moveSpool()
{
    keepHeld();
    // The spool's items and those held in memory, by their numbers: oldest first.
    QStringList paths = m_spool.items();
    for (const SpoolItem &held : std::as_const(m_held))
        paths << held.path;
    std::sort(paths.begin(), paths.end());
    for (const QString &path : std::as_const(paths)) {
        const auto heldAt = std::find_if(m_held.begin(), m_held.end(), [&path](const SpoolItem &held) { return held.path == path; });
        const bool held = heldAt != m_held.end();
        QString reason;
        std::optional<SpoolItem> item = held ? std::optional<SpoolItem>(*heldAt) : m_spool.read(path, &reason);
        if (!item) {
            tell(StationEvent::Kind::SpoolFailed, reason);
            continue;
        }
        const HandOverResult result = handOver(m_settings.archiveFolder, m_spool, *item);
        if (held && result.status != HandOverResult::Status::Done)
            *heldAt = *item; // with the steps it got through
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
        if (held)
            m_held.erase(heldAt);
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
    if (m_held.isEmpty())
        m_heldRetry.stop();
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
    if (!m_held.isEmpty())
        moveSpool(); // a last try
    // Neither folder took them: what the spool holds of a protocol (its
    // receiving file) is archived at the next start, as "interrupted".
    for (const SpoolItem &lost : std::as_const(m_held)) {
        StationEvent told;
        told.kind = StationEvent::Kind::NotKept;
        told.outcome = lost.entry.outcome;
        told.bytes = lost.entry.bytesReceived;
        told.lines = lost.entry.lines;
        told.detail = m_heldReason;
        told.file = lost.hasText ? QString() : outcomeName(lost.entry.outcome);
        emit event(told);
    }
    CloseComPort(m_port);
    m_port = InvalidPortHandle;
    tell(StationEvent::Kind::Stopped);
    emit finished();
}
