#pragma once
// The file dialogs of the Open and Save commands. Tests answer them through a
// hook, so that the commands run without a dialog window.
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

struct ProtocolFileDialog
{
    enum class Kind { Open, Save };

    Kind kind = Kind::Open;
    QString title;
    QString directory;
    QString filter; // one file type: its description, then its pattern in parentheses
    QString defaultSuffix; // added by the dialog to a typed name without one

    static ProtocolFileDialog forOpen(const QString &directory);
    static ProtocolFileDialog forSave(const QString &directory);

    // Sets up a dialog: the settings above; an existing file only for Open;
    // for Save, the question before replacing an existing file.
    void configure(QFileDialog &dialog) const;
    // The chosen file's full path, or empty when the user cancelled.
    QString exec(QWidget *parent) const;

    // The question before Save creates a file that does not exist yet.
    static bool confirmCreation(QWidget *parent, const QString &path);

    // While set, exec() shows no window and returns what the hook returns.
    using Hook = std::function<QString(const ProtocolFileDialog &)>;
    static void setHookForTesting(Hook hook);
};
