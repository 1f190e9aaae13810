/*
 * Swaps itself in as the process-wide desktop for as long as the object lives, and puts back the
 * previous desktop when it ends. Warnings and questions are recorded in warnings and answered
 * without being shown. Choosing files and folders, opening externally, printing and listing ports
 * pass straight to realDesktop().
 */
#pragma once
// The real desktop with its message boxes noted instead of shown, for a
// benchmark that runs a command unattended. In use while it lives.
#include "app/realdesktop.h"
#include "printing/printingsurface.h"
#include "serial/portenumeration.h"
#include "widgets/desktop.h"

class QuietDesktop : public Desktop
{
public:
    QuietDesktop()
        : m_before(setDesktop(this))
    {
    }
    // Puts back the desktop that was current at construction, so instances that overlap must end
    // in the reverse order of their creation.
    ~QuietDesktop() override { setDesktop(m_before); }

    QStringList warnings;

    QMessageBox::StandardButton warning(QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
        QMessageBox::StandardButton defaultButton) override
    {
        warnings.append(text);
        // A call with no default button gets Ok, so a caller waiting for Ok goes on; Yes|No with
        // default No returns No.
        return defaultButton == QMessageBox::NoButton ? QMessageBox::Ok : defaultButton;
    }
    QMessageBox::StandardButton question(QWidget *owner, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override
    {
        // Questions land in warnings too and get the same answer, their default button or Ok.
        return warning(owner, title, text, buttons, defaultButton);
    }
    QString chooseFile(QWidget &owner, const FileChoice &choice) override
    {
        return realDesktop().chooseFile(owner, choice);
    }
    QString chooseFolder(QWidget &owner, const QString &title, const QString &start) override
    {
        return realDesktop().chooseFolder(owner, title, start);
    }
    void openExternally(const QString &path, QObject &context, std::function<void()> failed) override
    {
        realDesktop().openExternally(path, context, std::move(failed));
    }
    std::shared_ptr<PrintingSurface> printingSurface() override { return realDesktop().printingSurface(); }
    QList<DetectedPort> serialPorts() override { return realDesktop().serialPorts(); }

private:
    Desktop *m_before = nullptr;
};
