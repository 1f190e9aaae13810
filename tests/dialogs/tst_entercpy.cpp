/*
 * Tests the company name dialog EnterCpy, whose two fields show and store the CpyName and CpyAdd
 * settings. Both values are written only on OK, even when empty. Esc does nothing, and the close
 * box rejects without storing. The tests also check that the main menu opens the dialog modally,
 * and that the window can be resized and maximised while its controls keep their place. Tab order,
 * label alignment in four languages and German texts are checked too. CompanyDialog finds the
 * controls by object name and types into a field the way a user would.
 */
#include "app/frmmain.h"
#include "base/appstate.h"
#include "common/drawntext.h"
#include "common/testenv.h"
#include "dialogs/entercpy.h"
#include "common/dialogtesting.h"
#include "i18n/stringtable.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
struct CompanyDialog
{
    // First member, because the control references below are initialised from it.
    EnterCpy &window;
    QLineEdit &name = control<QLineEdit>(window, "Text1");
    QLineEdit &note = control<QLineEdit>(window, "Text2");
    QPushButton &ok = control<QPushButton>(window, "Command1");

    // Clicking, selecting all and Delete empty the field first, so the value replaces whatever it
    // showed.
    void type(QLineEdit &text, const QString &value)
    {
        QTest::mouseClick(&text, Qt::LeftButton);
        text.selectAll();
        QTest::keyClick(&text, Qt::Key_Delete);
        // Qt Test types ASCII only; other characters arrive as an input method would.
        for (const QChar ch : value) {
            // Characters beyond ASCII, such as the ü in the test data, are inserted directly
            // because they cannot be sent as key clicks.
            if (ch.unicode() < 128)
                QTest::keyClick(&text, ch.toLatin1());
            else
                text.insert(QString(ch));
        }
    }
};
} // namespace

class tst_EnterCpy : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        resetAppState();
    }

    // Reading with the default "absent" tells a stored empty string apart from a missing key. Both
    // keys must exist and be empty.
    void freshAccountOkStoresTwoEmptyTexts()
    {
        EnterCpy dialog;
        CompanyDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        QVERIFY(d.name.text().isEmpty() && d.note.text().isEmpty());
        QCOMPARE(dialog.focusWidget(), &d.ok);
        QTest::mouseClick(&d.ok, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(settingExists("CpyName") && settingExists("CpyAdd"));
        QCOMPARE(ReadSetting("CpyName", "absent"), QString());
        QCOMPARE(ReadSetting("CpyAdd", "absent"), QString());
    }

    void okStoresBothAsTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("note");
        QTest::newRow("plain") << "Ferrovel GmbH"
                               << "Halle 3";
        QTest::newRow("blanks kept") << "  Müller & Söhne "
                                     << " Line 2 ";
        QTest::newRow("name only") << "Acme"
                                   << "";
    }
    void okStoresBothAsTyped()
    {
        QFETCH(QString, name);
        QFETCH(QString, note);
        // The old note is shown at opening and then overwritten, by an empty string in the "name
        // only" row.
        WriteSetting("CpyAdd", "old note");
        {
            EnterCpy dialog;
            CompanyDialog d { dialog };
            QVERIFY(showAndActivate(dialog));
            QCOMPARE(d.note.text(), QString("old note"));
            d.type(d.name, name);
            d.type(d.note, note);
            QVERIFY(!settingExists("CpyName")); // nothing before OK
            QTest::mouseClick(&d.ok, Qt::LeftButton);
        }
        QCOMPARE(ReadSetting("CpyName", "absent"), name);
        QCOMPARE(ReadSetting("CpyAdd", "absent"), note);
        // Reopening shows what OK stored.
        EnterCpy again;
        CompanyDialog d { again };
        QCOMPARE(d.name.text(), name);
        QCOMPARE(d.note.text(), note);
    }

    // Esc must not close the dialog. The window manager's close rejects it: CpyName keeps its
    // earlier value and CpyAdd is never written.
    void closeBoxStoresNothing()
    {
        WriteSetting("CpyName", "Stored Ltd");
        {
            EnterCpy dialog;
            CompanyDialog d { dialog };
            QVERIFY(showAndActivate(dialog));
            d.type(d.name, "Typed but not kept");
            d.type(d.note, "Nor this");
            QTest::keyClick(&d.note, Qt::Key_Escape); // no Cancel for Esc to press
            QVERIFY(dialog.isVisible());
            closeByWindowManager(dialog);
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        QCOMPARE(ReadSetting("CpyName", "absent"), QString("Stored Ltd"));
        QVERIFY(!settingExists("CpyAdd"));
        EnterCpy again;
        QCOMPARE(control<QLineEdit>(again, "Text1").text(), QString("Stored Ltd"));
    }

    void openedModallyFromMainWindow()
    {
        frmMain main;
        bool missed = false, modal = false;
        answerNextWindow<EnterCpy>(
            [&](EnterCpy &dialog) {
                // Checked inside the handler, while the dialog is open: it must be modal and
                // parented to the main window.
                modal = dialog.isModal() && dialog.parentWidget() == &main;
                CompanyDialog d { dialog };
                d.type(d.name, "Acme");
                QTest::mouseClick(&d.ok, Qt::LeftButton);
            },
            &missed);
        main.mnuEnterCpy_Click();
        QVERIFY(!missed);
        QVERIFY(modal);
        QCOMPARE(ReadSetting("CpyName", ""), QString("Acme"));
    }

    // A normal window with all three title-bar buttons. The distance from the name field to the
    // right edge stays 361 - 72 = 289, so only the labels' need moves the fields.
    void resizableWithControlsInPlace()
    {
        EnterCpy dialog;
        CompanyDialog d { dialog };
        const Qt::WindowFlags flags = dialog.windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QCOMPARE(dialog.height(), 128);
        QCOMPARE(dialog.width() - d.name.x(), 361 - 72); // fields moved only to make room for labels
        QVERIFY(showAndActivate(dialog));
        QList<QRect> before;
        const QList<QWidget *> controls = dialog.findChildren<QWidget *>();
        for (QWidget *c : controls)
            before << c->geometry();
        // The 700 by 400 size is taken, so no maximum size stops the window from growing.
        dialog.resize(700, 400);
        QCOMPARE(dialog.size(), QSize(700, 400));
        dialog.resize(200, 60);
        dialog.showMaximized();
        QTRY_VERIFY(dialog.isMaximized());
        // findChildren gives the same list, so controls[i] is compared with its own geometry from
        // before resizing.
        for (qsizetype i = 0; i < controls.size(); ++i)
            QCOMPARE(controls[i]->geometry(), before[i]);
        QCOMPARE(d.name.size(), QSize(273, 19));
        QCOMPARE(d.ok.size(), QSize(89, 25));
    }

    void tabOrder()
    {
        EnterCpy dialog;
        CompanyDialog d { dialog };
        QVERIFY(showAndActivate(dialog));
        QList<QWidget *> visited { dialog.focusWidget() };
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
            visited << dialog.focusWidget();
        }
        // OK, then the name, then the note, then back to OK.
        QCOMPARE(visited, (QList<QWidget *> { &d.ok, &d.name, &d.note, &d.ok }));
    }

    // Each label shows its whole text, descenders included, on the line of
    // its field's text: their middles within a pixel. Also run at 150 %.
    void labelsSitBesideTheirFields_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << int(OffsetEnglish);
        QTest::newRow("German") << int(OffsetGerman);
        QTest::newRow("Spanish") << int(OffsetSpanish);
        QTest::newRow("Italian") << int(OffsetItalian);
    }
    // fieldMiddle is the field's top plus half its height; for example, y 8 and height 19 give
    // 17.5. textMiddle must lie within one pixel of it in every language.
    void labelsSitBesideTheirFields()
    {
        QFETCH(int, language);
        // The row picks the language through its offset before the dialog is built.
        appState().LangOffset = qint16(language);
        EnterCpy dialog;
        QVERIFY(showAndActivate(dialog));
        const QList<std::pair<const char *, const char *>> rows { { "Label1", "Text1" }, { "Label2", "Text2" } };
        for (const auto &[labelName, fieldName] : rows) {
            const auto &label = control<QLabel>(dialog, labelName);
            const auto &field = control<QLineEdit>(dialog, fieldName);
            const QRect area = label.contentsRect();
            const DrawnText text = drawnText(label, area, label.alignment(), label.text());
            const qreal textMiddle = label.y() + text.line.center().y();
            const qreal fieldMiddle = field.y() + field.height() / 2.0;
            // Puts the label, where its text is drawn and both middles into any failure message.
            const QString where = QStringLiteral("%1: %2; middle %3, field's %4")
                                      .arg(label.text(), describe(text, area))
                                      .arg(textMiddle)
                                      .arg(fieldMiddle);
            QVERIFY2(showsWhole(text, area), qPrintable(where));
            QVERIFY2(qAbs(textMiddle - fieldMiddle) <= 1.0, qPrintable(where));
        }
    }

    void germanTexts()
    {
        // An offset of 1000 selects German.
        appState().LangOffset = 1000;
        EnterCpy dialog;
        QCOMPARE(dialog.windowTitle(), QString("Firmenname eingeben"));
        QCOMPARE(control<QLabel>(dialog, "Label1").text(), QString("Firmenname:"));
        QCOMPARE(control<QLabel>(dialog, "Label2").text(), QString("Bereich:"));
        QCOMPARE(control<QPushButton>(dialog, "Command1").text(), QString("OK"));
        auto &label = control<QLabel>(dialog, "Label1");
        // The label is at least as wide as its text needs, and it ends before the name field.
        QVERIFY(label.width() >= label.sizeHint().width()); // "Firmenname:" not cut off
        QVERIFY(label.geometry().right() < control<QLineEdit>(dialog, "Text1").x());
    }
};

// The GUI main, with the environment isolated before the application exists.
ORLO_TEST_MAIN(tst_EnterCpy)
#include "tst_entercpy.moc"
