/*
 * Tests three layout helpers that give translated text the room it needs in a dialog.
 * makeRoomForLabels moves the fields right by as much as the widest label needs, moves other
 * widgets by half that shift and widens the window by all of it. centreLabelsOnFields centres each
 * label vertically on its field. makeRoomForTextHeight makes a widget tall enough for its text
 * while keeping its middle where it was. Each test places widgets at fixed designed geometry,
 * calls one helper and checks the result against the widgets' size hints, so the exact numbers
 * depend on the platform font.
 */
#include "common/testenv.h"
#include "dialogs/labelroom.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

class tst_LabelRoom : public QObject
{
    Q_OBJECT
private slots:
    void fieldsMoveOnlyAsFarAsLabelsNeed_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // Short labels may need no shift at all; then the expected shift works out to zero and
        // nothing may move.
        QTest::newRow("both fit") << "A:" << "B:";
        QTest::newRow("second too long") << "A:" << "A much longer label than designed:";
        // Both labels overflow; the longer of the two alone decides the shift.
        QTest::newRow("both too long") << "Longer than designed:" << "A much longer label than designed:";
    }
    void fieldsMoveOnlyAsFarAsLabelsNeed()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QWidget window;
        window.resize(300, 100);
        auto *label1 = new QLabel(first, &window);
        auto *label2 = new QLabel(second, &window);
        auto *field1 = new QLineEdit(&window);
        auto *field2 = new QLineEdit(&window);
        auto *ok = new QPushButton("OK", &window);
        label1->setGeometry(8, 16, 57, 17);
        label2->setGeometry(8, 48, 57, 17);
        field1->setGeometry(72, 16, 200, 19);
        field2->setGeometry(72, 48, 200, 19);
        ok->setGeometry(100, 70, 80, 24);

        // Labels start at x 8 and the fields at x 72, so the shift is the widest label hint plus
        // LabelGap, less the 64 pixels already there, and never below zero; a widest hint of 100
        // gives 36 + LabelGap.
        const int needed = qMax(0, 8 + qMax(label1->sizeHint().width(), label2->sizeHint().width()) + LabelGap - 72);
        // Each pair joins a label to the field it names; the widgets in the third argument are
        // moved by half the shift, and the return value is the shift itself.
        QCOMPARE(makeRoomForLabels(window, {{label1, field1}, {label2, field2}}, {ok}), needed);
        QCOMPARE(field1->geometry(), QRect(72 + needed, 16, 200, 19));
        QCOMPARE(field2->geometry(), QRect(72 + needed, 48, 200, 19));
        // Integer halving: a shift of 37 moves the button 18, which keeps it near the middle of a
        // window that grows by the full 37.
        QCOMPARE(ok->pos(), QPoint(100 + needed / 2, 70));
        // Only the width grows; the height stays at the designed 100.
        QCOMPARE(window.size(), QSize(300 + needed, 100));
        for (QLabel *label : {label1, label2}) {
            // The labels are widened to at least their hint, so no text is clipped.
            QVERIFY(label->width() >= label->sizeHint().width());
            // QRect::right() is x + width - 1, so this strict test means at least LabelGap free
            // pixels between each label and the fields.
            QVERIFY(label->geometry().right() + LabelGap < field1->x());
        }
    }

    void labelsCentreOnTheirFields_data()
    {
        QTest::addColumn<int>("pointSize");
        // At 9 points the 19-pixel field is taller than the text; at 20 points the text is taller,
        // which makes the label grow past the field.
        QTest::newRow("field higher than the text") << 9;
        QTest::newRow("text higher than the field") << 20;
    }
    void labelsCentreOnTheirFields()
    {
        QFETCH(int, pointSize);
        QWidget window;
        auto *label = new QLabel("Company:", &window);
        auto *field = new QLineEdit(&window);
        QFont font = label->font();
        font.setPointSize(pointSize);
        label->setFont(font);
        // Starting from AlignTop lets the test see the vertical part replaced while the horizontal
        // AlignRight is kept.
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setGeometry(8, 16, 120, 17);
        field->setGeometry(130, 16, 200, 19);

        // A single label and field pair; the helper takes any number of pairs.
        centreLabelsOnFields({ { label, field } });
        QCOMPARE(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        // Only the vertical geometry may change; x and width stay as designed.
        QCOMPARE(label->x(), 8);
        QCOMPARE(label->width(), 120);
        // The label grows to whichever is taller, the field's 19 pixels or its own text.
        QCOMPARE(label->height(), qMax(19, label->sizeHint().height()));
        // One pixel of slack, because an odd difference in height cannot be split evenly above and
        // below.
        QVERIFY(qAbs(label->geometry().center().y() - field->geometry().center().y()) <= 1);
    }

    void textHeightGrowsAboutItsMiddle_data()
    {
        QTest::addColumn<int>("height");
        // 13 pixels is below a radio button's hint on common fonts, so the height has to grow.
        QTest::newRow("designed too low") << 13;
        // At 40 pixels the widget is already tall enough and must keep its height.
        QTest::newRow("high enough: untouched") << 40;
    }
    void textHeightGrowsAboutItsMiddle()
    {
        QFETCH(int, height);
        QRadioButton option("Markierung");
        option.setGeometry(24, 48, 121, height);
        // Centre taken before the call, to check that growth is shared above and below.
        const int middle = option.geometry().center().y();

        makeRoomForTextHeight(option);
        // The height never shrinks; it only grows to the size hint where that is larger.
        QCOMPARE(option.height(), qMax(height, option.sizeHint().height()));
        QVERIFY(qAbs(option.geometry().center().y() - middle) <= 1);
        QCOMPARE(option.x(), 24);
        QCOMPARE(option.width(), 121);
    }
};

ORLO_TEST_MAIN(tst_LabelRoom)
#include "tst_labelroom.moc"
