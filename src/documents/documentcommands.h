#pragma once
// The Open, Save and Close commands of the main window.
#include <QString>

class CommandWindow;

void OpenCommand(CommandWindow &window);
// Open without the dialog: a file handed over on the command line, by a
// second start of the program or by the archive window. Asks about unsaved
// text first, like Open. True when the file is in the view.
bool OpenFileCommand(CommandWindow &window, const QString &path);
// True when the text was saved; false when nothing was saved (cancelled,
// nothing to save, or a failure that the command reported).
bool SaveCommand(CommandWindow &window);
void CloseCommand(CommandWindow &window);
