#include "printing/printcommand.h"

#include "base/appstate.h"
#include "documents/archivefolderguard.h"
#include "documents/commandwindow.h"
#include "documents/protocolview.h"
#include "i18n/stringtable.h"
#include "printing/currentprinter.h"
#include "printing/dataprint.h"
#include "printing/pagetexts.h"
#include "printing/pagination.h"
#include "printing/pdfdraft.h"
#include "printing/printingsurface.h"
#include "printing/printjob.h"
#include "widgets/busycursor.h"
#include "widgets/desktop.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

namespace {

void showMessage(QWidget &owner, const QString &text)
{
    desktop().warning(&owner, ResText(1071), text);
}

// The PDF file to print into; empty when the user cancelled. The archive
// folder is refused, as for Save.
QString askPdfFileName(QWidget &owner)
{
    FileChoice choice;
    choice.kind = FileChoice::Kind::Save;
    choice.title = ResText(1091);
    choice.directory = appState().WorkDir;
    choice.filter = ResText(1094);
    choice.defaultSuffix = QStringLiteral("pdf");
    if (!appState().CurrentFile.isEmpty())
        choice.proposedName = QFileInfo(appState().CurrentFile).completeBaseName() + QStringLiteral(".pdf");
    for (;;) {
        const QString chosen = desktop().chooseFile(owner, choice);
        if (chosen.isEmpty() || !isInArchiveFolder(chosen))
            return chosen;
        showMessage(owner, ResText(1286).arg(QDir::toNativeSeparators(chosen)));
    }
}

QString failureMessage(const PrintJobResult &result)
{
    switch (result.outcome) {
    case PrintJobResult::Printed:
    case PrintJobResult::Cancelled:
        break;
    case PrintJobResult::WorkingFileNotWritten:
        return ResText(1086).arg(result.detail);
    case PrintJobResult::NotStarted:
        return ResText(1092).arg(result.detail);
    case PrintJobResult::WorkingFileNotRead:
    case PrintJobResult::Failed:
        return ResText(1093).arg(result.detail);
    }
    return {};
}

// A long protocol makes thousands of pages: the busy cursor shows while they
// are made, and their progress, with Cancel, once that has taken a second.
PrintJobResult printWithProgress(
    CommandWindow &window, PrintingSurface &surface, const PrintTarget &target, const QString &text)
{
    BusyCursor busy;
    QProgressDialog progress(&window.owner());
    progress.setWindowTitle(ResText(1067));
    progress.setCancelButtonText(ResText(1031));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);
    progress.setAutoReset(false);
    return printThroughWorkingFile(
        surface, target, text, [] { return storedPageHeader(QDate::currentDate()); },
        [&progress](qsizetype done, qsizetype total) {
            progress.setMaximum(int(total));
            progress.setLabelText(ResText(1122).arg(done + 1).arg(total));
            progress.setValue(int(done));
            return !progress.wasCanceled();
        });
}

// A PDF file is printed aside and takes the place of the chosen file only
// once the document is complete: Cancel and failures keep the old file.
void printToPdfFile(CommandWindow &window, PrintingSurface &surface, const QString &pdfFile, const QString &text)
{
    const QString shownName = QDir::toNativeSeparators(pdfFile);
    PdfDraft draft(pdfFile);
    if (!draft.open()) {
        showMessage(window.owner(), ResText(1092).arg(shownName + QStringLiteral("\r\n") + draft.errorString()));
        return;
    }
    PrintTarget target;
    target.pdfFile = draft.path();
    PrintJobResult result = printWithProgress(window, surface, target, text);
    // The surface names the draft; the user knows only the chosen file.
    if (result.outcome == PrintJobResult::NotStarted || result.outcome == PrintJobResult::Failed)
        result.detail = shownName;
    if (result.outcome == PrintJobResult::Printed) {
        if (!draft.deliver())
            showMessage(window.owner(), ResText(1087).arg(shownName + QStringLiteral("\r\n") + draft.errorString()));
    } else if (result.outcome != PrintJobResult::Cancelled) {
        showMessage(window.owner(), failureMessage(result));
    }
}

// After OK in the dialog: the text goes through the working file onto pages
// of the chosen printer.
void printChoice(CommandWindow &window, PrintingSurface &surface, const QStringList &printers)
{
    const AppState &state = appState();
    ProtocolView &view = window.textView();
    QString pdfFile;
    if (isPdfFile(state.PrinterName, printers, ResText(1091))) {
        pdfFile = askPdfFileName(window.owner());
        if (pdfFile.isEmpty())
            return;
    }

    const PrintRange range = printRange(state.PrintSelection, view.selectionLength());
    const QString text = workingFileText(range, view.wholeText(), view.selectedText());
    if (!pdfFile.isEmpty()) {
        printToPdfFile(window, surface, pdfFile, text);
        return;
    }
    PrintTarget target;
    target.printerName = state.PrinterName;
    const PrintJobResult result = printWithProgress(window, surface, target, text);
    if (result.outcome != PrintJobResult::Printed && result.outcome != PrintJobResult::Cancelled)
        showMessage(window.owner(), failureMessage(result));
}

} // namespace

void PrintCommand(CommandWindow &window)
{
    ProtocolView &view = window.textView();
    if (view.wholeText().isEmpty())
        return;

    AppState &state = appState();
    // Only a selection the user made: the match Find left selected is no
    // choice of what to print.
    state.PrintSelection = view.hasOwnSelection() ? 1 : 0;
    const std::shared_ptr<PrintingSurface> surface = desktop().printingSurface();
    const QStringList printers = surface->installedPrinters();
    const QString current = printerInForce(state.PrinterName, surface->defaultPrinter(), printers, ResText(1091));
    state.PrinterName = current;
    state.DialogOk = FlagFalse;

    {
        DataPrint dialog(printers, &window.owner());
        dialog.exec();
    }
    if (state.DialogOk != FlagTrue)
        return;
    // The chosen printer stays in force for the rest of the run.
    state.PrinterName = printerAfterChoice(current, state.PrinterName, printers, ResText(1091));
    printChoice(window, *surface, printers);
}
