#pragma once
// What orlo-stelvo-qvl answers about its own command line: the usage, the
// version, and wrong usage, which is told first and then followed by the
// usage. Exit status: 0 done, 1 a file could not be read, written or
// converted (or was refused), 2 wrong usage.
#include <QString>

enum ExitStatus { Done = 0, Failed = 1, WrongUsage = 2 };

// The usage of every command, for --help.
void showUsage();
void showVersion();
// Tells what was wrong, then the usage of `command` (all commands when it
// is empty); returns WrongUsage. With nothing to tell, only the usage.
int wrongUsage(const QString &what, const QString &command = {});
