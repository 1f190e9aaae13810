#pragma once
// What a file dialog asks for: the desktop shows a dialog set up from it
// (Desktop::chooseFile), and tests read it in place of a dialog.
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

struct FileChoice
{
    enum class Kind { Open, Save };

    Kind kind = Kind::Open;
    QString title;
    QString directory; // where the dialog starts; empty: Qt's own choice
    QString filter; // one file type: its description, then its pattern in parentheses
    bool filterDetailsHidden = false; // the description alone, without its pattern
    QString defaultSuffix; // added by the dialog to a typed name without one
    QString proposedName; // the file name a Save dialog offers
    // Save: asked before a file that does not exist yet is created; No
    // returns to the dialog. Unset: not asked.
    std::function<bool(QWidget &dialog, const QString &path)> confirmNewFile;

    // Sets up a dialog with the settings above: Open takes an existing file
    // only, Save asks before replacing one.
    void configure(QFileDialog &dialog) const;
};
