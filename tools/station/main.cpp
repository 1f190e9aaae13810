// orlo-stelvo-station: unattended capture. Polls the welding controller as
// the Download command does, without a window and without end, and keeps
// every protocol it sends in the archive folder with its line in the log;
// see station/capturestation.h and stationoptions.h. One line per event on
// standard output, for a terminal or the system's journal.
// Exit status: 0 after SIGTERM or SIGINT, 1 when the intermediate folder
// cannot be used, 2 for wrong usage or no archive folder.
#include "archive/archivesettings.h"
#include "base/apppaths.h"
#include "base/portsettings.h"
#include "base/regexthreads.h"
#include "i18n/stringtable.h"
#include "serial/lineparameters.h"
#include "station/capturestation.h"

#include "eventlines.h"
#include "stationoptions.h"
#include "stopsignals.h"

#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <cstdio>

namespace {
enum ExitStatus { Stopped = 0, SpoolUnusable = 1, WrongUsage = 2 };

void printLine(const QString &line)
{
    // One write per line, at once: the journal reads a pipe.
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The settings in force: the options, else the program's settings, as the
// Download command reads them. Empty when something is wrong; `wrong` says what.
std::optional<StationSettings> settingsFrom(const StationOptions &options, QString &wrong)
{
    StationSettings settings;
    settings.port = options.port.value_or(portNameInForce());
    settings.parameters = options.parameters.value_or(lineParametersInForce());
    const QString archive = options.archive.value_or(archiveFolder());
    if (archive.isEmpty()) {
        wrong = ResText(1257);
        return std::nullopt;
    }
    if (!parseLineParameters(settings.parameters.toStdString())) {
        wrong = ResText(1085).arg(settings.parameters);
        return std::nullopt;
    }
    // A service starts in another folder than the shell that tried it.
    settings.archiveFolder = QDir(archive).absolutePath();
    settings.spoolFolder = Spool::folderFor(AppPaths::dataDir(), settings.port);
    return settings;
}
} // namespace

int main(int argc, char *argv[])
{
    keepRegexMatchingOffThreadStorage();
#ifndef Q_OS_WIN
    std::signal(SIGPIPE, SIG_IGN); // a journal that went away must not end the capture
#endif
    QCoreApplication application(argc, argv);
    // The program's name: its data folder, where the intermediate folder lies.
    QCoreApplication::setApplicationName(QStringLiteral("orlo-stelvo"));

    const StationOptions options = readStationOptions(QCoreApplication::arguments().mid(1));
    if (options.action == StationOptions::Action::Help) {
        showStationUsage();
        return Stopped;
    }
    if (options.action == StationOptions::Action::Version) {
        showStationVersion();
        return Stopped;
    }
    QString wrong = options.wrong;
    const std::optional<StationSettings> settings = wrong.isEmpty() ? settingsFrom(options, wrong) : std::nullopt;
    if (!settings) {
        showWrongUsage(wrong);
        return WrongUsage;
    }

    CaptureStation station(*settings);
    QObject::connect(&station, &CaptureStation::event, &station, [&settings](const StationEvent &event) {
        printLine(eventLine(QDateTime::currentDateTime(), eventText(event, *settings)));
    });
    QObject::connect(&station, &CaptureStation::finished, &application, [] {
        stopRequestHandled();
        QCoreApplication::quit();
    });
    callOnStopRequest(station, [&station] { station.stop(); });
    if (!station.start())
        return SpoolUnusable;
    return application.exec();
}
