#include "documents/documentstate.h"

#include "base/apppaths.h"
#include "base/appstate.h"
#include "base/settingsstore.h"
#include "documents/archivefolderguard.h"
#include "documents/fileidentity.h"
#include "i18n/stringtable.h"

#include <QDir>
#include <QFileInfo>

namespace {
// The file's folder with one trailing separator (the root has it already).
QString folderOf(const QFileInfo &file)
{
    QString directory = file.absolutePath();
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    return QDir::toNativeSeparators(directory);
}

// WorkDir follows a file to its folder, but not into the archive: the file
// dialogs start there, and Save must not be invited into it. It then stays
// the user's own last folder.
void followFolder(const QFileInfo &file)
{
    if (!isInArchiveFolder(file.absoluteFilePath()))
        appState().WorkDir = folderOf(file);
}

// CurrentFile and WorkDir follow the file just opened or saved.
void rememberFile(const QString &path)
{
    const QFileInfo file(path);
    appState().CurrentFile = QDir::toNativeSeparators(file.absoluteFilePath());
    followFolder(file);
}
} // namespace

DocumentState::DocumentState(QObject *parent)
    : QObject(parent)
{
}

void DocumentState::restoreWorkDir()
{
    QString folder = ReadSetting(SettingKeys::WorkDir);
    // Earlier versions stored the program's directory as it was, where an
    // installed program can save nothing.
    const auto stored = FileIdentity::ofPath(folder);
    if (stored && stored == FileIdentity::ofPath(AppPaths::programDir()))
        folder = AppPaths::fileDialogDir();
    appState().WorkDir = folder;
}

void DocumentState::storeWorkDir()
{
    WriteSetting(SettingKeys::WorkDir, appState().WorkDir);
}

void DocumentState::started()
{
    appState().DataUnsaved = FlagFalse;
    appState().NoData = FlagTrue;
    name(Names::Nothing);
}

void DocumentState::loadedFromFile(const QString &path)
{
    appState().NoData = FlagFalse;
    appState().DataUnsaved = FlagFalse;
    rememberFile(path);
    name(Names::File);
}

void DocumentState::openedAsText(const QString &path)
{
    AppState &state = appState();
    state.NoData = FlagFalse;
    state.DataUnsaved = FlagTrue;
    state.CurrentFile.clear();
    followFolder(QFileInfo(path));
    name(Names::Unsaved);
}

void DocumentState::downloaded()
{
    appState().DataUnsaved = FlagTrue;
    appState().NoData = FlagFalse;
    name(Names::Unsaved);
}

void DocumentState::savedAs(const QString &path)
{
    appState().DataUnsaved = FlagFalse;
    rememberFile(path);
    name(Names::File);
}

void DocumentState::closed()
{
    appState().NoData = FlagTrue;
    appState().DataUnsaved = FlagFalse;
    name(Names::Nothing);
}

void DocumentState::edited(bool hasText)
{
    AppState &state = appState();
    state.DataUnsaved = FlagTrue;
    if (hasText)
        state.NoData = FlagFalse;
    name(m_names == Names::Nothing && state.NoData == FlagFalse ? Names::Unsaved : m_names);
}

DocumentState::Panel DocumentState::panel() const
{
    switch (m_names) {
    case Names::Nothing:
        return { ResText(1077) };
    case Names::Unsaved:
        return { ResText(1076) };
    case Names::File:
        break;
    }
    return { appState().CurrentFile, true, appState().DataUnsaved != FlagFalse };
}

void DocumentState::name(Names names)
{
    m_names = names;
    emit changed();
}
