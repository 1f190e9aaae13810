/*
 * Opens the archive browser for the archive folder in force, first offering the settings when none
 * is set and warning when the folder is not a directory.
 */
#include "archive/browsearchivecommand.h"

#include "archive/archivesettings.h"
#include "archive/frmarchive.h"
#include "archive/frmarchivebrowser.h"
#include "documents/commandwindow.h"
#include "i18n/stringtable.h"
#include "widgets/desktop.h"

#include <QDir>
#include <QFileInfo>

void BrowseArchiveCommand(CommandWindow &window)
{
    QString folder = archiveFolder();
    if (folder.isEmpty()) {
        desktop().warning(&window.owner(), ResText(1071), ResText(1163));
        FrmArchive settings(&window.owner());
        if (settings.exec() != QDialog::Accepted)
            return;
        // Read again, since the accepted settings may have set a folder.
        folder = archiveFolder();
        if (folder.isEmpty())
            return; // archiving stays off
    }
    if (!QFileInfo(folder).isDir()) {
        desktop().warning(&window.owner(), ResText(1071), ResText(1159).arg(QDir::toNativeSeparators(folder)));
        return;
    }
    FrmArchiveBrowser browser(window, folder);
    browser.exec();
}
