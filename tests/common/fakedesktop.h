#pragma once
// The desktop for a test (see widgets/desktop.h), in use while it lives. Each
// part answers from the test where the test sets an answer, and is the real
// desktop's otherwise: message boxes then show on screen (to be answered
// with answerNextWindow), file dialogs open, the real opener runs, printing
// goes to a real printing surface, ports are the system's. What was asked is
// recorded either way.
#include "app/realdesktop.h"
#include "printing/printingsurface.h"
#include "serial/portenumeration.h"
#include "widgets/desktop.h"

#include <optional>

class FakeDesktop : public Desktop
{
public:
    struct Box
    {
        QString title, text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    // One at a time: each puts back the desktop that was in use before it.
    FakeDesktop()
        : m_before(setDesktop(this))
    {
    }
    ~FakeDesktop() override { setDesktop(m_before); }
    FakeDesktop(const FakeDesktop &) = delete;
    FakeDesktop &operator=(const FakeDesktop &) = delete;

    // Every message box, in order.
    QList<Box> boxes;
    // The button that closes a box; nothing: the box shows for real.
    std::function<std::optional<QMessageBox::StandardButton>(const Box &)> answerBox;
    // What a user who reads and confirms does: OK, else the box's default.
    void confirmEveryBox()
    {
        answerBox = [](const Box &box) -> std::optional<QMessageBox::StandardButton> {
            return box.buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : box.defaultButton;
        };
    }
    // Boxes with OK alone (warnings, messages) go to `note` and are
    // confirmed; questions show for real.
    void takeWarnings(std::function<void(const QString &text)> note)
    {
        answerBox = [note](const Box &box) -> std::optional<QMessageBox::StandardButton> {
            if (box.buttons != QMessageBox::Ok)
                return std::nullopt;
            note(box.text);
            return QMessageBox::Ok;
        };
    }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const Box &box : boxes)
            texts << box.text;
        return texts;
    }

    // Every file dialog asked for, and the file chosen in it (empty: cancelled).
    QList<FileChoice> fileChoices;
    std::function<QString(const FileChoice &)> answerFile;
    // Every folder dialog's start, and the folder chosen in it.
    QStringList folderStarts;
    std::function<QString(const QString &start)> answerFolder;
    // Every path handed to another program, and whether one could show it.
    QStringList opened;
    std::function<bool(const QString &path)> answerOpen;
    // The surface printing goes to.
    std::function<std::shared_ptr<PrintingSurface>()> answerSurface;
    // The serial ports the system reports.
    std::function<QList<DetectedPort>()> answerPorts;

    QMessageBox::StandardButton warning(QWidget *owner, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override
    {
        boxes.append({ title, text, buttons, defaultButton });
        const auto answer = answerBox ? answerBox(boxes.constLast()) : std::nullopt;
        return answer ? *answer : realDesktop().warning(owner, title, text, buttons, defaultButton);
    }
    QMessageBox::StandardButton question(QWidget *owner, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override
    {
        boxes.append({ title, text, buttons, defaultButton });
        const auto answer = answerBox ? answerBox(boxes.constLast()) : std::nullopt;
        return answer ? *answer : realDesktop().question(owner, title, text, buttons, defaultButton);
    }
    QString chooseFile(QWidget &owner, const FileChoice &choice) override
    {
        fileChoices << choice;
        return answerFile ? answerFile(choice) : realDesktop().chooseFile(owner, choice);
    }
    QString chooseFolder(QWidget &owner, const QString &title, const QString &start) override
    {
        folderStarts << start;
        return answerFolder ? answerFolder(start) : realDesktop().chooseFolder(owner, title, start);
    }
    void openExternally(const QString &path, QObject &context, std::function<void()> failed) override
    {
        opened << path;
        if (!answerOpen)
            realDesktop().openExternally(path, context, std::move(failed));
        else if (!answerOpen(path))
            failed();
    }
    std::shared_ptr<PrintingSurface> printingSurface() override
    {
        return answerSurface ? answerSurface() : realDesktop().printingSurface();
    }
    QList<DetectedPort> serialPorts() override { return answerPorts ? answerPorts() : realDesktop().serialPorts(); }

private:
    Desktop *m_before = nullptr;
};
