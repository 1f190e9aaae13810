/*
 * Holds the rules for picking the printer in force from the earlier choice, the system default,
 * the installed printers and the PDF entry's label. All names are compared case-sensitively.
 */
#include "printing/currentprinter.h"

QString printerInForce(
    const QString &chosen, const QString &systemDefault, const QStringList &installed, const QString &pdfEntry)
{
    if (!chosen.isEmpty())
        return chosen;
    if (!systemDefault.isEmpty())
        return systemDefault;
    // With no printers installed and no default, printing goes to the PDF entry.
    return installed.isEmpty() ? pdfEntry : installed.first();
}

QString printerAfterChoice(
    const QString &current, const QString &wanted, const QStringList &installed, const QString &pdfEntry)
{
    if (installed.contains(wanted, Qt::CaseSensitive) || wanted == pdfEntry)
        return wanted;
    return current;
}

bool isPdfFile(const QString &printer, const QStringList &installed, const QString &pdfEntry)
{
    // An installed printer that happens to carry the PDF entry's label counts as that printer, not
    // as the PDF file.
    return printer == pdfEntry && !installed.contains(printer, Qt::CaseSensitive);
}
