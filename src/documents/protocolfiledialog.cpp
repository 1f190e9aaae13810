#include "documents/protocolfiledialog.h"

#include "i18n/stringtable.h"

#include <QFileDialog>
#include <QDir>
#include <QMessageBox>
#include <QFileInfo>

namespace {
ProtocolFileDialog::Hook &hook()
{
    static ProtocolFileDialog::Hook installed;
    return installed;
}

// The description is the program's own text, "(*.qvl)" included; Qt takes
// the pattern from the parentheses at the end and, with the details hidden,
// shows the description alone.
const QString Filter = QStringLiteral("(*.qvl) Quarnel Stelvo-Format (*.qvl)");

ProtocolFileDialog settings(ProtocolFileDialog::Kind kind, int titleId, const QString &directory)
{
    ProtocolFileDialog dialog;
    dialog.kind = kind;
    dialog.title = ResText(qint16(titleId));
    dialog.directory = directory;
    dialog.filter = Filter;
    return dialog;
}
} // namespace

ProtocolFileDialog ProtocolFileDialog::forOpen(const QString &directory)
{
    return settings(Kind::Open, 1001, directory);
}

ProtocolFileDialog ProtocolFileDialog::forSave(const QString &directory)
{
    ProtocolFileDialog dialog = settings(Kind::Save, 1003, directory);
    dialog.defaultSuffix = QStringLiteral("qvl");
    return dialog;
}

void ProtocolFileDialog::configure(QFileDialog &dialog) const
{
    dialog.setWindowTitle(title);
    if (!directory.isEmpty())
        dialog.setDirectory(directory);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(filter);
    if (kind == Kind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        dialog.setDefaultSuffix(defaultSuffix);
    }
}

QString ProtocolFileDialog::exec(QWidget *parent) const
{
    if (hook())
        return hook()(*this);
    QFileDialog dialog(parent);
    configure(dialog);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return {};
        const QString chosen = dialog.selectedFiles().value(0);
        // Save asks before creating a new file as well as before replacing
        // one; No goes back to the dialog.
        if (kind == Kind::Open || QFileInfo::exists(chosen) || confirmCreation(&dialog, chosen))
            return chosen;
    }
}

bool ProtocolFileDialog::confirmCreation(QWidget *parent, const QString &path)
{
    return QMessageBox::warning(parent, ResText(1071), ResText(1096).arg(QDir::toNativeSeparators(path)),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

void ProtocolFileDialog::setHookForTesting(Hook installed)
{
    hook() = std::move(installed);
}
