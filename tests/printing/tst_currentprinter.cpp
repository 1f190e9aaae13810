/*
 * Checks how the printer a Print command uses is picked. printerInForce takes the name chosen
 * earlier in the run (empty when there is none), the system default, the installed list and the
 * PDF entry's name. printerAfterChoice takes the printer in force and the name the user wants.
 * isPdfFile tells whether a result is the PDF entry. All three are called without any object or
 * window.
 */
#include "common/testenv.h"
#include "printing/currentprinter.h"

#include <QtTest>

namespace {
// Passed as the PDF entry's name to every call. The tests expect it back unchanged when no printer
// is installed or when it is the name wanted.
const QString Pdf = QStringLiteral("PDF file");
}

class tst_CurrentPrinter : public QObject
{
    Q_OBJECT
private slots:
    void startWith_data();
    void startWith();
    void startsOncePerRun();
    void switchTo_data();
    void switchTo();
};

// The first Print command of a run.
void tst_CurrentPrinter::startWith_data()
{
    QTest::addColumn<QString>("systemDefault");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pdf");

    // The fallbacks run in order. A default wins even when it is not first in the list. With an
    // empty default, the first installed printer is used. With no printer at all, the PDF entry is
    // used, and isPdfFile then reports true.
    QTest::newRow("the system's default") << "Laser" << QStringList { "Ink", "Laser" } << "Laser" << false;
    QTest::newRow("no default: the first printer") << "" << QStringList { "Ink", "Laser" } << "Ink" << false;
    QTest::newRow("no printer: a PDF file") << "" << QStringList {} << Pdf << true;
}

void tst_CurrentPrinter::startWith()
{
    QFETCH(QString, systemDefault);
    QFETCH(QStringList, installed);
    QFETCH(QString, name);
    QFETCH(bool, pdf);
    const QString printer = printerInForce(QString(), systemDefault, installed, Pdf);
    QCOMPARE(printer, name);
    QCOMPARE(isPdfFile(printer, installed, Pdf), pdf);
}

void tst_CurrentPrinter::startsOncePerRun()
{
    const QStringList installed { "Laser", "Ink" };
    // Simulates one run: the first command starts from the default, Laser, and the user picks Ink.
    // That result is fed back as the next command's earlier choice.
    QString chosen = printerInForce(QString(), QStringLiteral("Laser"), installed, Pdf);
    chosen = printerAfterChoice(chosen, QStringLiteral("Ink"), installed, Pdf);
    // The next command starts from the printer chosen last, not the default.
    QCOMPARE(printerInForce(chosen, QStringLiteral("Laser"), installed, Pdf), QStringLiteral("Ink"));
    // A new run (nothing chosen yet) starts with the default again.
    QCOMPARE(printerInForce(QString(), QStringLiteral("Laser"), installed, Pdf), QStringLiteral("Laser"));
}

void tst_CurrentPrinter::switchTo_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pdf");

    QTest::newRow("same printer") << "Laser"
                                  << "Laser" << false;
    QTest::newRow("another installed printer") << "Ink"
                                               << "Ink" << false;
    // Matching is exact, so 'ink' is not 'Ink'. Like an unknown or an empty name, it leaves Laser
    // in force instead of giving an error.
    QTest::newRow("case counts: no match, stays") << "ink"
                                                  << "Laser" << false;
    QTest::newRow("unknown name: stays") << "Gone"
                                         << "Laser" << false;
    QTest::newRow("empty name: stays") << ""
                                       << "Laser" << false;
    QTest::newRow("the PDF entry") << Pdf << Pdf << true;
}

void tst_CurrentPrinter::switchTo()
{
    QFETCH(QString, wanted);
    QFETCH(QString, name);
    QFETCH(bool, pdf);
    const QStringList installed { "Laser", "Ink" };
    const QString current = printerInForce(QString(), QStringLiteral("Laser"), installed, Pdf);
    const QString printer = printerAfterChoice(current, wanted, installed, Pdf);
    QCOMPARE(printer, name);
    QCOMPARE(isPdfFile(printer, installed, Pdf), pdf);
}

ORLO_TEST_GUILESS_MAIN(tst_CurrentPrinter)
#include "tst_currentprinter.moc"
