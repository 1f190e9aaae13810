/*
 * Exercises the start-up windows: frmAbout's texts in each language and the three ways to close
 * it, the frmLanguage chooser that writes appState().LangOffset, and the texts of Qt's standard
 * buttons after translations are installed. Tests that change the offset rely on cleanup to
 * restore English afterwards. Qt runs the slots in the order they are declared, which is why the
 * translation test is placed at the end.
 */
#include "base/appstate.h"
#include "common/testenv.h"
#include "dialogs/frmabout.h"
#include "i18n/frmlanguage.h"
#include "i18n/qttranslations.h"
#include "i18n/stringtable.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

class tst_StartWindows : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { appState().LangOffset = 0; }

    void aboutInEachLanguage_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("noticeLines");
        QTest::newRow("start-up, English") << 0 << "Info Orlo-Stelvo"
                                           << "Orlo-Stelvo"
                                           << "Version: 2.03 - 01.2007"
                                           << "OK" << 8;
        QTest::newRow("German") << 1000 << "Info Orlo-Stelvo"
                                << "Orlo-Stelvo"
                                << "Version: 2.03 - 01.2007"
                                << "OK" << 8;
        QTest::newRow("Spanish") << 2000 << "Acerca de Orlo-Stelvo"
                                 << "Orlo-Stelvo"
                                 << "Versión: 2.02 - 01.2007"
                                 << "Aceptar" << 8;
        // Italian has no title and notice: the design texts stay.
        QTest::newRow("Italian") << 3000 << "Info Orlo-Stelvo"
                                 << "Quarnel Stelvo"
                                 << "Versione: 2.02 - 01.2007"
                                 << "OK" << 1;
    }
    void aboutInEachLanguage()
    {
        QFETCH(int, offset);
        appState().LangOffset = qint16(offset);
        // Nothing runs between setting the offset and reading the labels, so the constructor must
        // already have localized them.
        frmAbout about;
        QTEST(about.windowTitle(), "caption");
        QTEST(about.findChild<QLabel *>("lblTitle")->text(), "title");
        QTEST(about.findChild<QLabel *>("lblVersion")->text(), "version");
        QTEST(about.findChild<QPushButton *>("cmdOK")->text(), "button");
        const QString notice = about.findChild<QLabel *>("lblDisclaimer")->text();
        // Splitting on \r\n counts the notice's lines: the stored notice has eight, while the
        // Italian design text has no break at all.
        QTEST(int(notice.split("\r\n").size()), "noticeLines");
        // For Italian the disclaimer keeps its design text, which is checked by its length of 21
        // rather than by its content.
        if (offset == 3000)
            QCOMPARE(notice.size(), 21);
        // The icon size is the same in every language.
        QCOMPARE(about.findChild<QLabel *>("picIcon")->pixmap().size(), QSize(95, 63));
    }

    void aboutClosesByEnterEscAndOk_data()
    {
        QTest::addColumn<int>("key"); // 0: click OK
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("OK") << 0;
    }
    void aboutClosesByEnterEscAndOk()
    {
        QFETCH(int, key);
        frmAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // A nonzero key is sent to the dialog itself and zero clicks the OK button instead; every
        // way must hide the dialog.
        if (key)
            QTest::keyClick(&about, Qt::Key(key));
        else
            QTest::mouseClick(about.findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
        QVERIFY(!about.isVisible());
    }

    void chooserSetsTheLanguage_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("offset");
        QTest::newRow("Deutsch") << "Deutsch" << 1000;
        QTest::newRow("English") << "English" << 0;
        QTest::newRow("Español") << "Command1" << 2000;
        QTest::newRow("Italiano") << "Command2" << 3000;
    }
    void chooserSetsTheLanguage()
    {
        QFETCH(QString, button);
        // 1234 is an offset that no button gives, so reading back the row's offset proves the
        // click wrote it.
        appState().LangOffset = 1234;
        frmLanguage chooser;
        QCOMPARE(chooser.windowTitle(), QString("Sprache / Language"));
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        QTest::keyClick(&chooser, Qt::Key_Escape); // no way out but the buttons
        QVERIFY(chooser.isVisible());
        // Spanish and Italian are found by the object names Command1 and Command2, not by their
        // captions.
        QTest::mouseClick(chooser.findChild<QPushButton *>(button), Qt::LeftButton);
        QVERIFY(!chooser.isVisible());
        QTEST(int(appState().LangOffset), "offset");
    }

    void chooserButtonsTopToBottom()
    {
        frmLanguage chooser;
        QStringList texts;
        // Starting at -1 lets the first button pass at any y of 0 or more; each later button must
        // lie strictly lower than the one before it.
        int lastY = -1;
        for (const char *name : { "Deutsch", "English", "Command1", "Command2" }) {
            auto *button = chooser.findChild<QPushButton *>(name);
            QVERIFY(button->y() > lastY);
            lastY = button->y();
            texts << button->text();
        }
        QCOMPARE(texts, (QStringList { "Deutsch", "English", "Español", "Italiano" }));
        // The dialog is never shown here, so the Deutsch button must already be the focus widget
        // after construction.
        QCOMPARE(chooser.focusWidget(), chooser.findChild<QPushButton *>("Deutsch"));
    }

    // Runs last: the translator stays installed for the rest of the process.
    void qtButtonsSpeakTheChosenLanguage()
    {
        // The test needs a true result before it reads any button text.
        QVERIFY(installQtTranslations(OffsetGerman));
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Standard button texts may carry a mnemonic ampersand, so it is removed before comparing.
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&'), QString("Ja"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove('&'), QString("Nein"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove('&'), QString("Abbrechen"));
    }
};

ORLO_TEST_MAIN(tst_StartWindows)
#include "tst_startwindows.moc"
