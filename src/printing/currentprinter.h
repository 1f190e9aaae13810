#pragma once
// The printer that printing goes to is AppState::PrinterName, for the whole
// run of the program: empty until the first Print command, which starts with
// the system's default printer; a choice in the print dialog replaces it. It
// is not stored, so every run starts again with the system's default. Beyond
// the installed printers it can be the "PDF file" entry.
#include <QString>
#include <QStringList>

// The printer in force for a Print command: the one chosen earlier in this
// run, else the system's default, else the first installed printer, else
// the PDF entry.
QString printerInForce(
    const QString &chosen, const QString &systemDefault, const QStringList &installed, const QString &pdfEntry);

// The printer after a choice in the dialog: wanted when it names an installed
// printer (exactly) or the PDF entry; any other name leaves current in force.
QString printerAfterChoice(
    const QString &current, const QString &wanted, const QStringList &installed, const QString &pdfEntry);

// Whether the printer named is the PDF entry rather than an installed printer.
bool isPdfFile(const QString &printer, const QStringList &installed, const QString &pdfEntry);
