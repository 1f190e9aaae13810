/*
 * Turns a FileChoice into a QFileDialog's settings. Open returns before the Save-only settings, so
 * a default suffix or proposed name has no effect on an Open dialog.
 */
#include "widgets/filechoice.h"

#include <QFileDialog>

void FileChoice::configure(QFileDialog &dialog) const
{
    dialog.setWindowTitle(title);
    if (!directory.isEmpty())
        dialog.setDirectory(directory);
    dialog.setOption(QFileDialog::HideNameFilterDetails, filterDetailsHidden);
    dialog.setNameFilter(filter);
    if (kind == Kind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return;
    }
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Set off explicitly, so the dialog asks before replacing an existing file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
}
