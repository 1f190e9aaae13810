#include "common/testenv.h"
#include "dialogs/labelroom.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class tst_LabelRoom : public QObject
{
    Q_OBJECT
private slots:
    void fieldsMoveOnlyAsFarAsLabelsNeed_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("both fit") << "A:" << "B:";
        QTest::newRow("second too long") << "A:" << "A much longer label than designed:";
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

        const int needed = qMax(0, 8 + qMax(label1->sizeHint().width(), label2->sizeHint().width()) + LabelGap - 72);
        QCOMPARE(makeRoomForLabels(window, {{label1, field1}, {label2, field2}}, {ok}), needed);
        QCOMPARE(field1->geometry(), QRect(72 + needed, 16, 200, 19));
        QCOMPARE(field2->geometry(), QRect(72 + needed, 48, 200, 19));
        QCOMPARE(ok->pos(), QPoint(100 + needed / 2, 70));
        QCOMPARE(window.size(), QSize(300 + needed, 100));
        for (QLabel *label : {label1, label2}) {
            QVERIFY(label->width() >= label->sizeHint().width());
            QVERIFY(label->geometry().right() + LabelGap < field1->x());
        }
    }
};

ORLO_TEST_MAIN(tst_LabelRoom)
#include "tst_labelroom.moc"
