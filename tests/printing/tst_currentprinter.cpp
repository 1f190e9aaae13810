#include "common/testenv.h"
#include "printing/currentprinter.h"

#include <QtTest>

namespace {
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

void tst_CurrentPrinter::startWith_data()
{
    QTest::addColumn<QString>("systemDefault");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pdf");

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
    CurrentPrinter printer;
    printer.startWith(systemDefault, installed, Pdf);
    QCOMPARE(printer.name(), name);
    QCOMPARE(printer.isPdfFile(), pdf);
}

void tst_CurrentPrinter::startsOncePerRun()
{
    resetCurrentPrinter();
    currentPrinter().startWith(QStringLiteral("Laser"), { "Laser", "Ink" }, Pdf);
    currentPrinter().switchTo(QStringLiteral("Ink"), { "Laser", "Ink" }, Pdf);
    // The next command starts from the printer chosen last, not the default.
    currentPrinter().startWith(QStringLiteral("Laser"), { "Laser", "Ink" }, Pdf);
    QCOMPARE(currentPrinter().name(), QStringLiteral("Ink"));
    resetCurrentPrinter();
    QVERIFY(!currentPrinter().isStarted());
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
    CurrentPrinter printer;
    printer.startWith(QStringLiteral("Laser"), { "Laser", "Ink" }, Pdf);
    printer.switchTo(wanted, { "Laser", "Ink" }, Pdf);
    QCOMPARE(printer.name(), name);
    QCOMPARE(printer.isPdfFile(), pdf);
}

ORLO_TEST_GUILESS_MAIN(tst_CurrentPrinter)
#include "tst_currentprinter.moc"
