#pragma once
// The command line of orlo-stelvo-station:
//   orlo-stelvo-station [--port PORT] [--parameters TEXT] [--archive DIR] [--lang de|en|es|it]
//   orlo-stelvo-station --help | --version
// What is not given comes from the program's settings, as the Download
// command takes it: "ComPort", the line parameters in force, "ArchiveFolder".
#include <QString>
#include <QStringList>

#include <optional>

struct StationOptions
{
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    std::optional<QString> port;
    std::optional<QString> parameters;
    std::optional<QString> archive;
    std::optional<qint16> langOffset;
    // What was wrong with the command line, in the language chosen so far;
    // empty when nothing was.
    QString wrong;
};

// Reads the arguments (without the program's name). The language is taken
// first, so that what was wrong is told in it.
StationOptions readStationOptions(const QStringList &arguments);

void showStationUsage();
void showStationVersion();
// Tells what was wrong, then the usage, on standard error.
void showWrongUsage(const QString &what);
