#include "download/downloadcommand.h"

#include "archive/downloadrecord.h"
#include "base/appstate.h"
#include "base/portsettings.h"
#include "documents/commandwindow.h"
#include "documents/documentstate.h"
#include "documents/protocolview.h"
#include "documents/workingfile.h"
#include "download/dataload.h"
#include "download/openfailuremessage.h"
#include "i18n/stringtable.h"
#include "serial/portpause.h"
#include "widgets/busycursor.h"
#include "widgets/desktop.h"

#include <QDir>

#include <optional>

namespace {
// Only a hang takes this long: a protocol under way runs to its end first.
constexpr int StationLetGoMs = 120000;

// A modal warning with only OK, titled "Caution!".
void warn(CommandWindow &window, const QString &text)
{
    desktop().warning(&window.owner(), ResText(1071), text, QMessageBox::Ok);
}

QString workingFileProblem(const QString &error)
{
    return ResText(1086).arg(QDir::toNativeSeparators(WorkingFile()) + QStringLiteral("\r\n") + error);
}

void showReceivedText(CommandWindow &window)
{
    QString error;
    if (!window.textView().loadFromFile(WorkingFile(), &error)) {
        warn(window, ResText(1088).arg(QDir::toNativeSeparators(WorkingFile()) + QStringLiteral("\r\n") + error));
        return;
    }
    window.document().downloaded();
}

void reportOutcome(CommandWindow &window, const DownloadReport &report)
{
    if (appState().DialogOk != FlagFalse) {
        showReceivedText(window);
        if (report.outcome == DownloadOutcome::Broken)
            warn(window, ResText(1095).arg(report.failureReason));
        if (report.fileWriteFailed)
            warn(window, workingFileProblem(report.fileError));
        return;
    }
    // Nothing arrived: the view keeps its text, as when the port cannot be
    // opened. An emptied view would still carry the old file's name and flags.
    QString text = ResText(1075);
    if (report.outcome == DownloadOutcome::PortLost)
        text += QStringLiteral("\r\n") + report.failureReason;
    warn(window, text);
}

// A failed write outweighs how the line ended: the working file, and with it
// the archive copy, lacks lines that arrived.
LoggedOutcome loggedOutcome(const DownloadReport &report)
{
    if (report.fileWriteFailed)
        return LoggedOutcome::WorkingFileFailed;
    switch (report.outcome) {
    case DownloadOutcome::Completed:
        return LoggedOutcome::Completed;
    case DownloadOutcome::Broken:
        return LoggedOutcome::Broken;
    case DownloadOutcome::Cancelled:
        break;
    case DownloadOutcome::PortLost:
        return LoggedOutcome::PortLost;
    }
    return LoggedOutcome::Cancelled;
}

// The archive copy and the log line are kept before any message shows, so
// that a crash, a kill or a power cut while a message waits for OK leaves
// them; their own trouble is told after the download's messages.
void tellRecordProblem(CommandWindow &window, const QString &problem)
{
    if (!problem.isEmpty())
        warn(window, problem);
}
// Closes the download's port (AppState::PortHandle) at the latest when the
// command ends, whichever way it ends.
class PortCloser
{
public:
    PortCloser() = default;
    PortCloser(const PortCloser &) = delete;
    PortCloser &operator=(const PortCloser &) = delete;
    ~PortCloser() { close(); }
    void close()
    {
        CloseComPort(appState().PortHandle);
        appState().PortHandle = InvalidPortHandle;
    }
};

// Where the capture station holds the port, it may lend it: asked, it lets
// go, and polls again once `lent` goes. Invalid when there is no station to
// ask, the user does not want it, the port still cannot be opened (error says
// why) or the station did not let go (stationKeptIt).
SerialHandle openLentPort(CommandWindow &window, DownloadLine &line, const QString &portName, const QString &parameters,
    OpenError &error, std::optional<PortPauseRequest> &lent, bool &stationKeptIt)
{
    lent.emplace(portName);
    if (!lent->stationListens()
        || desktop().question(&window.owner(), ResText(1071), ResText(1366).arg(portName),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            != QMessageBox::Yes) {
        lent.reset();
        return InvalidPortHandle;
    }
    bool paused = false;
    {
        BusyCursor busy;
        // A protocol the station is receiving ends first.
        paused = lent->pause(StationLetGoMs);
    }
    if (!paused) {
        lent.reset();
        stationKeptIt = true;
        return InvalidPortHandle;
    }
    return line.openPort(portName, parameters, error);
}
} // namespace

SerialHandle DownloadLine::openPort(const QString &portName, const QString &parameters, OpenError &error)
{
    return OpenComPort(portName, parameters, &error);
}

void DownloadCommand(CommandWindow &window)
{
    DownloadLine line;
    DownloadCommand(window, line);
}

void DownloadCommand(CommandWindow &window, DownloadLine &line)
{
    if (!window.ConfirmDiscard())
        return;
    const QString parameters = lineParametersInForce();
    const QString portName = portNameInForce();
    AppState &state = appState();
    OpenError error;
    std::optional<PortPauseRequest> lent; // outlives the port: the station takes it back when it goes
    bool stationKeptIt = false;
    state.PortHandle = line.openPort(portName, parameters, error);
    if (state.PortHandle == InvalidPortHandle && error.kind == OpenFailure::Busy)
        state.PortHandle = openLentPort(window, line, portName, parameters, error, lent, stationKeptIt);
    if (state.PortHandle == InvalidPortHandle) {
        const QString recordProblem
            = keepDownloadRecord({ line.now(), portName, parameters, LoggedOutcome::PortNotOpened });
        warn(window, stationKeptIt ? ResText(1368).arg(portName) : openFailureMessage(error, portName, parameters));
        tellRecordProblem(window, recordProblem);
        return;
    }

    PortCloser port;
    state.DialogOk = FlagFalse;
    state.LineBuffer.clear();
    state.LastDownload = {};
    {
        DataLoad dialog(&window.owner());
        dialog.exec();
    }
    const DownloadReport report = state.LastDownload;
    switch (report.end) {
    case DownloadReport::End::NotEnded:
        return; // the program is quitting: nothing to show
    case DownloadReport::End::NoWorkingFile: {
        const QString recordProblem
            = keepDownloadRecord({ line.now(), portName, parameters, LoggedOutcome::WorkingFileFailed });
        warn(window, workingFileProblem(report.fileError));
        tellRecordProblem(window, recordProblem);
        return;
    }
    case DownloadReport::End::Ended:
        break;
    }
    const QString recordProblem
        = keepDownloadRecord({ line.now(), portName, parameters, loggedOutcome(report), report.bytesReceived });
    reportOutcome(window, report);
    port.close(); // the port closes after every download, whatever its end
    tellRecordProblem(window, recordProblem);
}
