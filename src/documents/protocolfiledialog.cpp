#include "documents/protocolfiledialog.h"

#include "base/appstate.h"
#include "documents/archivefolderguard.h"
#include "i18n/stringtable.h"
#include "widgets/desktop.h"

#include <QDir>
#include <QStandardPaths>

namespace {
// The description is the program's own text, "(*.qvl)" included; Qt takes
// the pattern from the parentheses at the end and, with the details hidden,
// shows the description alone.
const QString Filter = QStringLiteral("(*.qvl) Quarnel Stelvo-Format (*.qvl)");

FileChoice settings(FileChoice::Kind kind, int titleId, const QString &directory)
{
    FileChoice choice;
    choice.kind = kind;
    choice.title = ResText(qint16(titleId));
    choice.directory = directory;
    choice.filter = Filter;
    choice.filterDetailsHidden = true;
    return choice;
}
} // namespace

namespace ProtocolFileDialog {

FileChoice forOpen(const QString &directory)
{
    return settings(FileChoice::Kind::Open, 1001, directory);
}

FileChoice forSave(const QString &directory)
{
    FileChoice choice = settings(FileChoice::Kind::Save, 1003, directory);
    choice.defaultSuffix = QStringLiteral("qvl");
    // Save asks before creating a new file as well as before replacing one;
    // No goes back to the dialog.
    choice.confirmNewFile = [](QWidget &dialog, const QString &path) { return confirmCreation(&dialog, path); };
    return choice;
}

QString saveStart()
{
    const QStringList folders { appState().WorkDir, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QDir::homePath() };
    for (const QString &folder : folders) {
        if (!folder.isEmpty() && !isArchiveFolder(folder))
            return folder;
    }
    return {};
}

bool confirmCreation(QWidget *parent, const QString &path)
{
    return desktop().warning(parent, ResText(1071), ResText(1096).arg(QDir::toNativeSeparators(path)),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

} // namespace ProtocolFileDialog
