#pragma once
// Opening a file that is written into directly (a device, a FIFO, a
// descriptor given to the process), by the platform's own means.
class QFile;
class QString;

// What opening a FIFO that has no reader does: fail at once, as the program
// must (it would hang in open() otherwise), or wait for the reader, as a
// command in a shell pipeline does.
enum class WhenNoReader { Fail, Wait };

// Opens `path` for writing as it is, without truncating it; false with the
// system's reason in `error`.
bool openDirectly(QFile &file, const QString &path, WhenNoReader whenNoReader, QString &error);

// Whether an open descriptor is a terminal.
bool isTerminal(int descriptor);
