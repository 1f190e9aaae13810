#pragma once
// The print options dialog: which printer, and the whole text or only the
// selection. It reads its presets from AppState (PrinterName, PrintSelection)
// and, closed by OK, writes the choice back with DialogOk -1; closed in any
// other way it leaves DialogOk at the 0 its caller set. It neither switches
// printers nor prints.
#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class DataPrint;
}

class DataPrint : public QDialog
{
    Q_OBJECT
public:
    // printers: the installed printers' device names, in the system's order;
    // the list ends with one more entry for a PDF file.
    explicit DataPrint(const QStringList &printers, QWidget *parent = nullptr);
    ~DataPrint() override;

    // Esc, like Cancel, ends with DialogOk 0.
    void reject() override;

private:
    void OKButton_Click();
    void CancelButton_Click();

    std::unique_ptr<Ui::DataPrint> m_ui;
};
