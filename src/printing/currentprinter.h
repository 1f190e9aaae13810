#pragma once
// The printer that printing goes to, for the whole run of the program: the
// system's default printer until a Print command switches to another one. It
// is not stored; every run starts again with the system's default. Beyond the
// installed printers it can be the "PDF file" entry.
#include <QString>
#include <QStringList>

class CurrentPrinter
{
public:
    // Chooses the first current printer, once per run: the system's default,
    // else the first installed printer, else the PDF entry.
    void startWith(const QString &systemDefault, const QStringList &installed, const QString &pdfEntry);
    bool isStarted() const { return m_started; }

    // The device name of the current printer (the PDF entry's text for a PDF file).
    QString name() const { return m_name; }
    bool isPdfFile() const { return m_pdfFile; }

    // Makes the first installed printer named exactly wanted the current one;
    // the PDF entry when wanted is its text and no printer has that name.
    // Any other name leaves the current printer as it is.
    void switchTo(const QString &wanted, const QStringList &installed, const QString &pdfEntry);

private:
    QString m_name;
    bool m_pdfFile = false;
    bool m_started = false;
};

// The one current printer of the running program.
CurrentPrinter &currentPrinter();
// Back to "not chosen yet"; for tests that run several scenarios in one process.
void resetCurrentPrinter();
