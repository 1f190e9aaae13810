// The download window's progress line in each language, numbers as the
// language writes them.
#include "base/appstate.h"
#include "common/testenv.h"
#include "download/receivedtext.h"
#include "i18n/stringtable.h"

#include <QtTest>

class tst_ReceivedText : public QObject
{
    Q_OBJECT
private slots:
    // The language lives in the global app state, so each test function ends by putting back
    // English for the rows and tests that follow.
    void cleanup() { appState().LangOffset = OffsetEnglish; }

    void everyLanguage_data()
    {
        // The rows set the language, the counts and the exact text expected, each language with
        // its own grouping separator and word order.
        QTest::addColumn<qint16>("language");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("lines");
        QTest::addColumn<QString>("text");
        QTest::newRow("English") << OffsetEnglish << qint64(12345) << qint64(210) << "12,345 bytes, 210 lines received";
        QTest::newRow("German") << OffsetGerman << qint64(12345) << qint64(210) << "12.345 Bytes, 210 Zeilen empfangen";
        QTest::newRow("Spanish") << OffsetSpanish << qint64(12345) << qint64(210)
                                 << QString::fromUtf8("Recibido: 12.345 bytes, 210 líneas");
        QTest::newRow("Italian") << OffsetItalian << qint64(12345) << qint64(210) << "Ricevuti: 12.345 byte, 210 righe";
        // Seven digits group twice in German, 1.234.567, and zero lines still takes the plural
        // noun.
        QTest::newRow("millions, no line yet")
            << OffsetGerman << qint64(1234567) << qint64(0) << "1.234.567 Bytes, 0 Zeilen empfangen";
        // The singular rows check that a count of 1 picks the singular noun for both bytes and
        // lines.
        QTest::newRow("English singular") << OffsetEnglish << qint64(1) << qint64(1) << "1 byte, 1 line received";
        QTest::newRow("German singular") << OffsetGerman << qint64(1) << qint64(1) << "1 Byte, 1 Zeile empfangen";
        QTest::newRow("Spanish singular")
            << OffsetSpanish << qint64(1) << qint64(1) << QString::fromUtf8("Recibido: 1 byte, 1 línea");
        QTest::newRow("Italian singular") << OffsetItalian << qint64(1) << qint64(1) << "Ricevuti: 1 byte, 1 riga";
    }
    void everyLanguage()
    {
        QFETCH(qint16, language);
        QFETCH(qint64, bytes);
        QFETCH(qint64, lines);
        QFETCH(QString, text);
        // The language reaches receivedText only through the app state, so it is set before the
        // call.
        appState().LangOffset = language;
        QCOMPARE(receivedText(bytes, lines), text);
    }

    // The stage comes first, so that a line that has stopped counting says
    // why: waiting, receiving, or the silence that ends the transfer.
    void stages_data()
    {
        QTest::addColumn<qint16>("language");
        QTest::addColumn<DownloadStage>("stage");
        QTest::addColumn<int>("secondsLeft");
        QTest::addColumn<QString>("text");
        QTest::newRow("waiting") << OffsetEnglish << DownloadStage::Waiting << 0 << "Waiting for the controller…";
        QTest::newRow("receiving") << OffsetEnglish << DownloadStage::Receiving << 0
                                   << "Receiving: 2,600 bytes, 101 lines";
        // Only the Finishing stage shows secondsLeft; the other rows pass 0, which their text
        // never shows.
        QTest::newRow("finishing") << OffsetEnglish << DownloadStage::Finishing << 2
                                   << "Finishing in 2 s: 2,600 bytes, 101 lines";
        QTest::newRow("ended") << OffsetEnglish << DownloadStage::Ended << 0 << "2,600 bytes, 101 lines received";
        QTest::newRow("German waiting") << OffsetGerman << DownloadStage::Waiting << 0 << "Warten auf das Gerät…";
        QTest::newRow("German receiving")
            << OffsetGerman << DownloadStage::Receiving << 0 << "Empfang: 2.600 Bytes, 101 Zeilen";
        QTest::newRow("Spanish finishing")
            << OffsetSpanish << DownloadStage::Finishing << 3
            << "Terminando en 3 s: 2600 bytes, 101 líneas"; // Spanish groups from five digits on
        QTest::newRow("Italian finishing")
            << OffsetItalian << DownloadStage::Finishing << 1 << "Conclusione tra 1 s: 2.600 byte, 101 righe";
    }
    void stages()
    {
        QFETCH(qint16, language);
        QFETCH(DownloadStage, stage);
        QFETCH(int, secondsLeft);
        QFETCH(QString, text);
        appState().LangOffset = language;
        // Every row uses 2600 bytes and 101 lines, so a four-digit count shows where a language
        // groups: 2,600 and 2.600, but 2600 in Spanish.
        QCOMPARE(progressText(stage, 2600, 101, secondsLeft), text);
    }
};

ORLO_TEST_GUILESS_MAIN(tst_ReceivedText)
#include "tst_receivedtext.moc"
