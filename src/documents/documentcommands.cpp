#include "documents/documentcommands.h"

#include "base/appstate.h"
#include "documents/archivefolderguard.h"
#include "documents/commandwindow.h"
#include "documents/documentstate.h"
#include "documents/protocolfile.h"
#include "documents/protocolfiledialog.h"
#include "documents/protocolview.h"
#include "documents/workingfile.h"
#include "i18n/stringtable.h"
#include "widgets/busycursor.h"
#include "widgets/desktop.h"

#include <QDir>
#include <QFileInfo>

namespace {
void warn(CommandWindow &window, const QString &text)
{
    desktop().warning(&window.owner(), ResText(1071), text);
}

// The file named on one line, the system's reason (when it gave one) below.
QString fileAndReason(const QString &path, const QString &reason)
{
    const QString file = QDir::toNativeSeparators(path);
    return reason.isEmpty() ? file : file + QStringLiteral("\r\n") + reason;
}

void reportFailure(CommandWindow &window, const ProtocolFileResult &result)
{
    using Status = ProtocolFileResult::Status;
    const QString where = fileAndReason(result.path, result.reason);
    switch (result.status) {
    case Status::Done:
    case Status::Declined:
        return;
    case Status::WorkingFileFailed:
        warn(window, ResText(1086).arg(where));
        return;
    case Status::SourceFailed:
        warn(window, ResText(1088).arg(where));
        return;
    case Status::TargetFailed:
        warn(window, ResText(1087).arg(where));
        return;
    case Status::Unstorable:
        warn(window, ResText(1089).arg(result.position.line).arg(result.position.column));
        return;
    }
}

// The file a protocol is to be saved in: the name confirmed in the dialog,
// completed with ".qvl". A completed name the dialog did not ask about is
// replaced only after a question of our own; No returns to the dialog. The
// archive folder is refused: archived protocols stay as they were downloaded.
QString chooseSaveTarget(CommandWindow &window)
{
    for (;;) {
        const QString chosen
            = desktop().chooseFile(window.owner(), ProtocolFileDialog::forSave(ProtocolFileDialog::saveStart()));
        if (chosen.isEmpty())
            return {};
        const QString target = ProtocolFile::completedName(chosen);
        if (isInArchiveFolder(target)) {
            warn(window, ResText(1286).arg(QDir::toNativeSeparators(target)));
            continue;
        }
        if (target == chosen || !QFileInfo::exists(target))
            return target;
        const auto answer = desktop().warning(&window.owner(), ResText(1071),
            ResText(1090).arg(QDir::toNativeSeparators(target)), QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes)
            return target;
    }
}

// Asked before a file that cannot be a protocol replaces the view's text.
bool openAnyway(CommandWindow &window, const QString &path)
{
    const auto answer = desktop().warning(&window.owner(), ResText(1071),
        ResText(1121).arg(QDir::toNativeSeparators(path)), QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

// Asked before a text file (a decoded protocol, say) would open as the
// garbage that decoding makes of it.
bool openAsText(CommandWindow &window)
{
    const auto answer = desktop().question(
        &window.owner(), ResText(1071), ResText(1190), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    return answer == QMessageBox::Yes;
}

bool openChosenFile(CommandWindow &window, const QString &path)
{
    BusyCursor busy;
    // The questions come without the wait cursor.
    const auto asked = [&busy](const std::function<bool()> &question) {
        return [&busy, question] {
            busy.hide();
            const bool yes = question();
            busy.show();
            return yes;
        };
    };
    OpenQuestions questions;
    questions.openAsText = asked([&] { return openAsText(window); });
    questions.openAnyway = asked([&] { return openAnyway(window, path); });
    const ProtocolFileResult result = ProtocolFile::open(path, questions);
    if (!result.ok()) {
        busy.hide();
        reportFailure(window, result);
        return false;
    }
    QString reason;
    if (!window.textView().loadFromFile(WorkingFile(), &reason)) {
        busy.hide();
        warn(window, ResText(1088).arg(fileAndReason(WorkingFile(), reason)));
        return false;
    }
    if (result.asText)
        window.document().openedAsText(path);
    else
        window.document().loadedFromFile(path);
    return true;
}
} // namespace

void OpenCommand(CommandWindow &window)
{
    if (!window.ConfirmDiscard())
        return;
    const QString chosen = desktop().chooseFile(window.owner(), ProtocolFileDialog::forOpen(appState().WorkDir));
    if (chosen.isEmpty())
        return;
    openChosenFile(window, chosen);
}

bool OpenFileCommand(CommandWindow &window, const QString &path)
{
    if (!window.ConfirmDiscard())
        return false;
    return openChosenFile(window, QFileInfo(path).absoluteFilePath());
}

bool SaveCommand(CommandWindow &window)
{
    if (appState().NoData == FlagTrue)
        return false;
    const QString target = chooseSaveTarget(window);
    if (target.isEmpty())
        return false;

    BusyCursor busy;
    ProtocolView &view = window.textView();
    std::optional<qsizetype> unencodable;
    const QByteArray text = view.contentBytes(&unencodable);
    if (unencodable) {
        busy.hide();
        const TextPosition at = textPositionAt(view.wholeText(), *unencodable);
        warn(window, ResText(1089).arg(at.line).arg(at.column));
        return false;
    }
    const ProtocolFileResult result = ProtocolFile::save(text, target);
    busy.hide();
    if (!result.ok()) {
        reportFailure(window, result);
        return false;
    }
    window.document().savedAs(target);
    return true;
}

void CloseCommand(CommandWindow &window)
{
    if (!window.ConfirmDiscard())
        return;
    window.textView().clear();
    window.document().closed();
}
