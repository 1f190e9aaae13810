#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/protocolview.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

namespace {
int px(int twips)
{
    return qRound(twips * 96.0 / 1440);
}
} // namespace

class tst_ProtocolView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void courierAtNineAndThreeQuarterPoints();
    void loadAndSave_data();
    void loadAndSave();
    void everyCharacterSurvives();
    void loadReplacesContentAndSelection();
    void selection();
    void shiftEnterBreaksALine();
    void clear();
    void failuresAreReported();
    void wrapsAtItsRightMargin_data();
    void wrapsAtItsRightMargin();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ProtocolView> m_view;
};

void tst_ProtocolView::courierAtNineAndThreeQuarterPoints()
{
    ProtocolView view;
    view.setPlainText(QStringLiteral("Weld 1"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Size and pitch as the text is drawn, not only as asked for.
    const QFontInfo drawn(view.font());
    QVERIFY(drawn.fixedPitch());
    QCOMPARE(drawn.pointSizeF(), 9.75);
    QCOMPARE(view.document()->defaultFont().pointSizeF(), 9.75);
    if (QFontDatabase::families().contains(QStringLiteral("Courier")))
        QCOMPARE(drawn.family(), QStringLiteral("Courier"));
}

void tst_ProtocolView::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_view = std::make_unique<ProtocolView>();
}

void tst_ProtocolView::loadAndSave_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("empty") << QByteArray() << QString() << QByteArray();
    QTest::newRow("lines ending with a line break") << QByteArray("a\r\nb\r\n") << "a\r\nb\r\n"
                                                    << QByteArray("a\r\nb\r\n");
    QTest::newRow("last line without line break") << QByteArray("a\r\nb") << "a\r\nb" << QByteArray("a\r\nb");
    QTest::newRow("two trailing line breaks") << QByteArray("a\r\n\r\n") << "a\r\n\r\n" << QByteArray("a\r\n\r\n");
    QTest::newRow("lone CR and LF become CR LF") << QByteArray("a\rb\nc") << "a\r\nb\r\nc" << QByteArray("a\r\nb\r\nc");
    QTest::newRow("page break line") << QByteArray("x\r\n\f\r\ny") << "x\r\n\f\r\ny" << QByteArray("x\r\n\f\r\ny");
    QTest::newRow("Windows-1252 letters and signs")
        << QByteArray("\xc4\xd6\xdc\xe4\xf6\xfc\xdf \xb5 \xb0 \x80 \xa0.") << QStringLiteral("ÄÖÜäöüß µ ° € \u00a0.")
        << QByteArray("\xc4\xd6\xdc\xe4\xf6\xfc\xdf \xb5 \xb0 \x80 \xa0.");
}

void tst_ProtocolView::loadAndSave()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, whole);
    QFETCH(QByteArray, saved);
    put(path("in.txt"), file);
    QVERIFY(m_view->loadFromFile(path("in.txt")));
    QCOMPARE(m_view->wholeText(), whole);
    QCOMPARE(m_view->contentBytes(), saved);
    QVERIFY(m_view->saveToFile(path("out.txt")));
    QCOMPARE(contentOf(path("out.txt")), saved);
}

void tst_ProtocolView::everyCharacterSurvives()
{
    // Every byte but the line ends, as a download may deliver it.
    QByteArray bytes;
    for (int value = 0; value < 256; ++value) {
        if (value != '\r' && value != '\n')
            bytes += char(value);
    }
    put(path("in.txt"), bytes);
    QVERIFY(m_view->loadFromFile(path("in.txt")));
    const QByteArray back = m_view->contentBytes();
    for (qsizetype i = 0; i < std::min(back.size(), bytes.size()); ++i)
        QVERIFY2(back[i] == bytes[i],
            qPrintable(QStringLiteral("byte %1 came back as %2").arg(uchar(bytes[i])).arg(uchar(back[i]))));
    QCOMPARE(back, bytes);
}

void tst_ProtocolView::loadReplacesContentAndSelection()
{
    m_view->setPlainText(QStringLiteral("old text\nwith a selection"));
    m_view->selectAll();
    QVERIFY(m_view->selectionLength() > 0);
    put(path("in.txt"), "new");
    QVERIFY(m_view->loadFromFile(path("in.txt")));
    QCOMPARE(m_view->wholeText(), QStringLiteral("new"));
    QCOMPARE(m_view->selectionLength(), 0);
    QCOMPARE(m_view->selectedText(), QString());
}

void tst_ProtocolView::selection()
{
    m_view->setPlainText(QStringLiteral("first\nsecond\nthird"));
    QTextCursor cursor = m_view->textCursor();
    cursor.setPosition(2);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    m_view->setTextCursor(cursor);
    QCOMPARE(m_view->selectedText(), QStringLiteral("rst\r\nsec"));
    QCOMPARE(m_view->selectionLength(), 7);
}

void tst_ProtocolView::shiftEnterBreaksALine()
{
    m_view->setPlainText(QStringLiteral("ab"));
    QTextCursor cursor = m_view->textCursor();
    cursor.setPosition(1);
    m_view->setTextCursor(cursor);
    QTest::keyClick(m_view.get(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(m_view->wholeText(), QStringLiteral("a\r\nb"));
}

void tst_ProtocolView::clear()
{
    m_view->setPlainText(QStringLiteral("text"));
    m_view->clear();
    QCOMPARE(m_view->wholeText(), QString());
    QVERIFY(m_view->saveToFile(path("out.txt")));
    QCOMPARE(QFileInfo(path("out.txt")).size(), 0);
}

void tst_ProtocolView::failuresAreReported()
{
    m_view->setPlainText(QStringLiteral("kept"));
    QString error;
    QVERIFY(!m_view->loadFromFile(path("missing.txt"), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(m_view->wholeText(), QStringLiteral("kept"));

    error.clear();
    QVERIFY(!m_view->saveToFile(path("missing/out.txt"), &error));
    QVERIFY(!error.isEmpty());

    m_view->setPlainText(QStringLiteral("Ω"));
    std::optional<qsizetype> unencodable;
    m_view->contentBytes(&unencodable);
    QCOMPARE(unencodable, std::optional<qsizetype>(0));
    QVERIFY(!m_view->saveToFile(path("out.txt"), &error));
    QVERIFY(!QFileInfo::exists(path("out.txt")));
}

// Lines wrap at the right margin (9000 twips, as the main window sets it),
// not at the edge of the narrower view, which scrolls sideways instead.
void tst_ProtocolView::wrapsAtItsRightMargin_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("visualLines");
    // Qt lays the lines out to the viewport's width again when the wrap mode
    // is set and when the width changes: the margin must hold after both
    // (see documents/fixedwrapwidth.cpp).
    QTest::addColumn<bool>("relaidOut");
    QTest::newRow("72 characters: one line") << 72 << 1 << false;
    QTest::newRow("120 characters: wraps once") << 120 << 2 << false;
    QTest::newRow("120 characters, wrap mode set and view resized after loading") << 120 << 2 << true;
}

void tst_ProtocolView::wrapsAtItsRightMargin()
{
    QFETCH(int, length);
    ProtocolView view;
    view.setRightMargin(px(9000));
    view.resize(px(6400), px(5000)); // as wide as in the main window's default size
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setPlainText(QString(length, QLatin1Char('x')));
    QTest::qWait(0);
    QFETCH(bool, relaidOut);
    if (relaidOut) {
        view.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        view.resize(px(6000), px(5000));
        QTest::qWait(0);
    }
    const QTextLayout *layout = view.document()->firstBlock().layout();
    QTEST(layout->lineCount(), "visualLines");
    // The first visual line reaches past the view's edge, up to the margin.
    const qreal firstLine = layout->lineAt(0).naturalTextWidth();
    QVERIFY2(firstLine > view.viewport()->width() && firstLine <= px(9000), qPrintable(QString::number(firstLine)));
    if (layout->lineCount() > 1) {
        const qreal charWidth = QFontMetricsF(view.font()).horizontalAdvance(QLatin1Char('x'));
        QVERIFY(firstLine + charWidth > px(9000));
    }
    // Wider than the view's text area: it scrolls sideways.
    QVERIFY(view.viewport()->width() < px(9000));
    QVERIFY(view.horizontalScrollBar()->maximum() > 0);
}

ORLO_TEST_MAIN(tst_ProtocolView)
#include "tst_protocolview.moc"
