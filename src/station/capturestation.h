#pragma once
// The capture station: polls the controller as the download window does,
// without a window and without end, and keeps every protocol it sends.
//
//   open the port -> DownloadWorker (the download's own session, line
//   assembly and wire rules) into a DurableLineFile in the spool -> the
//   protocol ended: poll again at once -> seal it as a spool item -> move the
//   spool into the archive folder (handOver), oldest first; a transfer that
//   brought no line is not kept
//
// A port that goes (an unplugged adapter, a dead line) or that another
// program holds is tried again every second; an archive folder out of reach
// is tried again every 10 s, the protocols waiting in the spool meanwhile.
// What the spool cannot take (a full disk) is held in memory, in its place
// in the order, and tried every second: into the spool, or straight into
// the archive folder.
// Each change of state is told once, as a StationEvent, and the port's
// changes get their lines in the log (through the spool, in order).
//
// The program's Download may ask for the port (serial/portpause.h): polling
// ends, or the protocol under way first, the port is closed and lent, and
// taken back when the program lets go; both are logged.
//
// Everything but the session's reads and writes runs on the thread that
// owns the station; the session runs on the worker's thread.
#include "serial/portpause.h"
#include "serial/serialinit.h"
#include "station/spool.h"
#include "station/stationevent.h"

#include <QObject>
#include <QTimer>

#include <memory>

class DownloadWorker;
class DurableLineFile;
struct DownloadResult;

struct StationSettings
{
    QString port;
    QString parameters;
    QString archiveFolder;
    QString spoolFolder;
};

class CaptureStation : public QObject
{
    Q_OBJECT
public:
    static constexpr int PortRetryMs = 1000;
    static constexpr int SpoolRetryMs = 10000;

    explicit CaptureStation(const StationSettings &settings, QObject *parent = nullptr);
    ~CaptureStation() override;

    // Archives what an earlier run left in the spool, then opens the port
    // and polls. False when the spool cannot be used (told as SpoolFailed).
    bool start();
    // Ends polling at once, or a protocol after the read under way; what
    // arrived is archived as "stopped". finished() follows.
    void stop();

signals:
    void event(const StationEvent &event);
    void finished();

private:
    enum class PortState { NotTried, Open, Lost, Busy, NotOpened, Lent, TakingBack };

    void openPort();
    void startSession();
    void sessionEnded();
    std::optional<SpoolItem> keepProtocol(const DownloadResult &result, const DurableLineFile &received);
    // Into the spool, else held in memory; false when held.
    bool keep(SpoolItem item);
    void keepHeld();
    void retryHeld();
    bool isHeld(const QString &path) const;
    void noLineCame();
    void pauseRequested();
    void lendPort();
    void takePortBack();
    void portLost();
    void logPortState(LoggedOutcome outcome);
    void moveSpool();
    void tell(StationEvent::Kind kind, const QString &detail = {}, const QString &file = {});
    void finish();

    StationSettings m_settings;
    Spool m_spool;
    SerialHandle m_port = InvalidPortHandle;
    PortState m_portState = PortState::NotTried;
    std::unique_ptr<DurableLineFile> m_receiving;
    std::unique_ptr<DownloadWorker> m_worker;
    QTimer m_portRetry;
    QTimer m_spoolRetry;
    QList<SpoolItem> m_held; // what the spool did not take, oldest first
    QString m_heldReason;
    QTimer m_heldRetry;
    bool m_archiveReachable = true;
    bool m_stopping = false;
    bool m_toldNoData = false;
    PortPauseServer m_pause;
    bool m_pauseWanted = false;
};
