#pragma once
// The archive settings: the folder (typed, or chosen in a folder dialog),
// archiving on or off, and a button that shows the folder in the file
// manager. A typed folder that does not exist is created, with its parents,
// when the user agrees. OK stores the choice in "ArchiveFolder" (empty when
// off); Cancel, Esc and the close box store nothing.
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class FrmArchive;
}

class FrmArchive : public QDialog
{
    Q_OBJECT
public:
    // What the dialog needs of the desktop; tests answer in its place.
    struct Desktop
    {
        // The folder chosen, or empty when the user cancelled.
        std::function<QString(QWidget &owner, const QString &start)> chooseFolder;
        // Shows the folder in the system's file manager; calls failed, while
        // owner lives, when none could.
        std::function<void(QWidget &owner, const QString &folder, std::function<void()> failed)> openFolder;
        std::function<void(QWidget &owner, const QString &text)> showMessage;
        // A Yes/No question; true for Yes.
        std::function<bool(QWidget &owner, const QString &text)> ask;
    };
    static Desktop realDesktop();

    explicit FrmArchive(QWidget *parent = nullptr, Desktop desktop = realDesktop());
    ~FrmArchive() override;

private:
    void cmdChooseClick();
    void cmdOpenFolderClick();
    void cmdOKClick();
    QString folder() const;
    bool folderReady(const QString &folder);

    std::unique_ptr<Ui::FrmArchive> m_ui;
    Desktop m_desktop;
};
