#pragma once
// The archive settings: the folder (typed, or chosen in a folder dialog),
// archiving on or off, and a button that shows the folder in the file
// manager. A typed folder that does not exist is created, with its parents,
// when the user agrees. OK stores the choice in "ArchiveFolder" (empty when
// off); Cancel, Esc and the close box store nothing.
#include <QDialog>
#include <memory>

namespace Ui {
class FrmArchive;
}

class FrmArchive : public QDialog
{
    Q_OBJECT
public:
    explicit FrmArchive(QWidget *parent = nullptr);
    ~FrmArchive() override;

private:
    void cmdChoose_Click();
    void cmdOpenFolder_Click();
    void cmdOK_Click();
    QString folder() const;
    bool folderReady(const QString &folder);
    void showMessage(const QString &text);
    bool ask(const QString &text);

    std::unique_ptr<Ui::FrmArchive> m_ui;
};
