#pragma once
// The file dialogs of the Open and Save commands, as the desktop shows them.
#include "widgets/filechoice.h"

#include <QString>

class QWidget;

namespace ProtocolFileDialog {
FileChoice forOpen(const QString &directory);
// Asks before replacing a file and before creating a new one.
FileChoice forSave(const QString &directory);
// Where a dialog that chooses a place to write starts: WorkDir, the user's
// own last folder, unless that is the archive folder (a WorkDir stored
// before the archive was set there); then the user's documents, else home.
QString saveStart();

// The question before Save creates a file that does not exist yet; true for Yes.
bool confirmCreation(QWidget *parent, const QString &path);
} // namespace ProtocolFileDialog
