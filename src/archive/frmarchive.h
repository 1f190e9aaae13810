#pragma once
// The archive settings: the folder (typed, or chosen in a folder dialog),
// archiving on or off, and a button that shows the folder in the file
// manager. OK stores the choice in "ArchiveFolder" (empty when off); Cancel,
// Esc and the close box store nothing.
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
        // Shows the folder in the system's file manager.
        std::function<bool(const QString &folder)> openFolder;
        std::function<void(QWidget &owner, const QString &text)> showMessage;
    };
    static Desktop realDesktop();

    explicit FrmArchive(QWidget *parent = nullptr, Desktop desktop = realDesktop());
    ~FrmArchive() override;

private:
    void cmdChooseClick();
    void cmdOpenFolderClick();
    void cmdOKClick();
    QString folder() const;
    bool folderExists(const QString &folder);

    std::unique_ptr<Ui::FrmArchive> m_ui;
    Desktop m_desktop;
};
