#include "printing/currentprinter.h"

namespace {
CurrentPrinter thePrinter;
}

CurrentPrinter &currentPrinter()
{
    return thePrinter;
}

void resetCurrentPrinter()
{
    thePrinter = CurrentPrinter();
}

void CurrentPrinter::startWith(const QString &systemDefault, const QStringList &installed, const QString &pdfEntry)
{
    if (m_started)
        return;
    m_started = true;
    m_pdfFile = false;
    if (!systemDefault.isEmpty())
        m_name = systemDefault;
    else if (!installed.isEmpty())
        m_name = installed.first();
    else {
        m_name = pdfEntry;
        m_pdfFile = true;
    }
}

void CurrentPrinter::switchTo(const QString &wanted, const QStringList &installed, const QString &pdfEntry)
{
    if (wanted == m_name)
        return;
    if (installed.contains(wanted, Qt::CaseSensitive)) {
        m_name = wanted;
        m_pdfFile = false;
    } else if (wanted == pdfEntry) {
        m_name = pdfEntry;
        m_pdfFile = true;
    }
}
