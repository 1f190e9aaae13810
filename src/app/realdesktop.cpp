/*
 * Implements Desktop with Qt's message boxes and file dialogs, the system's opener, a printer
 * surface and serial port enumeration. realDesktop holds one function-local instance, and
 * useRealDesktop installs it with setDesktop.
 */
#include "app/realdesktop.h"

#include "app/externalopener.h"
#include "printing/qprintersurface.h"
#include "serial/portenumeration.h"
#include "widgets/desktop.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
class RealDesktop final : public Desktop
{
public:
    QMessageBox::StandardButton warning(QWidget *owner, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override
    {
        return QMessageBox::warning(owner, title, text, buttons, defaultButton);
    }

    QMessageBox::StandardButton question(QWidget *owner, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override
    {
        return QMessageBox::question(owner, title, text, buttons, defaultButton);
    }

    QString chooseFile(QWidget &owner, const FileChoice &choice) override
    {
        QFileDialog dialog(&owner);
        choice.configure(dialog);
        // The same dialog, set up once, is shown again after each refused answer, so the user
        // picks again in it.
        for (;;) {
            // Cancelling, or accepting with nothing selected, returns an empty path.
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return {};
            const QString chosen = dialog.selectedFiles().constFirst();
            // The file is taken at once when opening, when no confirmation is set, or when the
            // chosen file exists; only a new file to be saved is put to confirmNewFile, and a
            // refusal loops.
            if (choice.kind == FileChoice::Kind::Open || !choice.confirmNewFile || QFileInfo::exists(chosen)
                || choice.confirmNewFile(dialog, chosen))
                return chosen;
        }
    }

    QString chooseFolder(QWidget &owner, const QString &title, const QString &start) override
    {
        return QFileDialog::getExistingDirectory(&owner, title, start);
    }

    void openExternally(const QString &path, QObject &context, std::function<void()> failed) override
    {
        ::openExternally(path, context, std::move(failed));
    }

    // Each call makes a new surface.
    std::shared_ptr<PrintingSurface> printingSurface() override { return std::make_shared<QPrinterSurface>(); }

    QList<DetectedPort> serialPorts() override { return detectedSerialPorts(); }
};
} // namespace

Desktop &realDesktop()
{
    // Built on the first call and kept until the program ends.
    static RealDesktop real;
    return real;
}

void useRealDesktop()
{
    setDesktop(&realDesktop());
}
