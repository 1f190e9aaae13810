/*
 * Checks the texts printed around each page body: the maker line, the header built from a name, a
 * note and a date, the footer with a page number, and the header read from stored settings. The
 * labels follow LangOffset, and the date uses the system locale's short format, so the expected
 * values are built the same way.
 */
#include "base/appstate.h"
#include "base/settingsstore.h"
#include "common/testenv.h"
#include "i18n/stringtable.h"
#include "printing/pagetexts.h"

#include <QLocale>
#include <QtTest>

class tst_PageTexts : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void makerLine();
    void headerAndFooter_data();
    void headerAndFooter();
    void storedHeaderReadsAfresh();
};

void tst_PageTexts::cleanup()
{
    // Clears the global state and the stored settings, so storedPageHeader starts each test with
    // no name or address.
    resetAppState();
    TestEnvironment::clearSettings();
}

void tst_PageTexts::makerLine()
{
    // The maker line is 84 characters and ends with ' - ', so the footer's page label follows
    // straight after a separator.
    QCOMPARE(::makerLine().size(), 84);
    QVERIFY(::makerLine().endsWith(QLatin1String(" - ")));
}

void tst_PageTexts::headerAndFooter_data()
{
    QTest::addColumn<qint16>("langOffset");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("headerStart");
    QTest::addColumn<QString>("footerEnd");

    QTest::newRow("English") << OffsetEnglish << "Acme"
                             << "Line 3"
                             << "Acme - Line 3 - Date: "
                             << "Page: 12";
    QTest::newRow("German") << OffsetGerman << "Acme"
                            << "Halle 2"
                            << "Acme - Halle 2 - Datum: "
                            << "Seite: 12";
    QTest::newRow("Spanish") << OffsetSpanish << "Acme"
                             << "Nave"
                             << "Acme - Nave - Fecha: " << QString::fromUtf8("Página: 12");
    QTest::newRow("Italian") << OffsetItalian << "Acme"
                             << "Reparto"
                             << "Acme - Reparto - Data: "
                             << "Pagina: 12";
    // With the name and note empty, both separators still appear, giving ' -  - Date: ' before the
    // date.
    QTest::newRow("empty details keep both separators") << OffsetEnglish << ""
                                                        << ""
                                                        << " -  - Date: "
                                                        << "Page: 12";
}

void tst_PageTexts::headerAndFooter()
{
    QFETCH(qint16, langOffset);
    QFETCH(QString, name);
    QFETCH(QString, note);
    QFETCH(QString, headerStart);
    QFETCH(QString, footerEnd);
    appState().LangOffset = langOffset;
    const QDate date(2026, 3, 9);

    QCOMPARE(pageHeader(name, note, date), headerStart + QLocale::system().toString(date, QLocale::ShortFormat));
    // The footer is the maker line followed by the language's page label and the number.
    QCOMPARE(pageFooter(12), ::makerLine() + footerEnd);
}

void tst_PageTexts::storedHeaderReadsAfresh()
{
    const QDate date(2026, 12, 31);
    const QString dateText = QLocale::system().toString(date, QLocale::ShortFormat);
    // Nothing is stored yet, so both parts are empty. The second call sees the values written
    // since the first, so storedPageHeader reads the settings again on every call.
    QCOMPARE(storedPageHeader(date), " -  - Date: " + dateText);
    WriteSetting(QStringLiteral("CpyName"), QStringLiteral("Acme Welding"));
    WriteSetting(QStringLiteral("CpyAdd"), QStringLiteral("Hall 4"));
    QCOMPARE(storedPageHeader(date), "Acme Welding - Hall 4 - Date: " + dateText);
}

ORLO_TEST_GUILESS_MAIN(tst_PageTexts)
#include "tst_pagetexts.moc"
