// Find in the view on a 10 MB protocol of 150,000 lines, in the shown main
// window with real keys:
//   - the first answer: the longest a key in the find box takes to select a
//     match (or to find there is none), the first key after loading and a
//     match only at the end of the protocol included; target < 100 ms, the
//     limit below which an answer feels immediate. Reference: one
//     case-insensitive pass of QString::indexOf over the whole text.
//   - responsiveness: the longest the event loop is held up while the
//     matches are counted (after typing, and again after an edit in the
//     view); target < 50 ms. Reference: counting in one go.
#include "app/frmmain.h"
#include "common/benchenv.h"
#include "common/benchresult.h"
#include "common/weldprotocol.h"
#include "documents/findbar.h"
#include "documents/matchscan.h"
#include "documents/protocolview.h"
#include "i18n/stringtable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {
double msSince(const QElapsedTimer &clock)
{
    return clock.nsecsElapsed() / 1e6;
}

// The longest a key in the box takes, typing `text` letter by letter.
double slowestKey(QLineEdit &box, const QString &text)
{
    double slowest = 0;
    for (const QChar c : text) {
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(&box, c.toLatin1());
        slowest = std::max(slowest, msSince(clock));
    }
    return slowest;
}

struct Counting
{
    double longestStall = 0; // between two turns of the event loop
    double total = 0; // until the count shows
};

// Turns the event loop until the bar shows its count, timing each turn.
Counting waitForCount(const FindBar &bar)
{
    Counting seen;
    QElapsedTimer clock, turn;
    clock.start();
    turn.start();
    QTimer ticks;
    ticks.setInterval(0);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        seen.longestStall = std::max(seen.longestStall, msSince(turn));
        turn.restart();
    });
    ticks.start();
    while (bar.countText() == ResText(1297) && clock.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    seen.total = msSince(clock);
    return seen;
}

void clearBox(QLineEdit &box)
{
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
}
} // namespace

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    const QString path = environment.root() + QStringLiteral("/protocol.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(weldProtocol(150'000, 10'000'000)) < 0)
        qFatal("cannot write the protocol");
    file.close();

    frmMain window;
    window.resize(900, 700);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("the window did not show");
    ProtocolView &view = window.textView();
    if (!view.loadFromFile(path))
        qFatal("cannot load the protocol");
    window.activateWindow();
    view.setFocus();
    QCoreApplication::processEvents();

    auto *bar = window.findChild<FindBar *>();
    auto *box = bar->findChild<QLineEdit *>(QStringLiteral("txtFind"));
    QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
    if (QApplication::focusWidget() != box)
        qFatal("Ctrl+F did not open the find bar");

    // The only "149999" is on the last line: its last key searches the whole text.
    const double farKey = slowestKey(*box, QStringLiteral("149999"));
    waitForCount(*bar);
    if (bar->countText() != QStringLiteral("1 of 1"))
        qFatal("149999: %s", qPrintable(bar->countText()));
    clearBox(*box);
    const double noMatchKey = slowestKey(*box, QStringLiteral("zzzz"));
    waitForCount(*bar);
    clearBox(*box);
    // 150,000 matches, one on every line.
    const double everyLineKey = slowestKey(*box, QStringLiteral("naht"));
    const Counting typed = waitForCount(*bar);
    if (bar->countText() != QStringLiteral("1 of 150,000"))
        qFatal("naht: %s", qPrintable(bar->countText()));

    // An edit in the view: counted afresh once the keys rest.
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&view, QStringLiteral("Naht"));
    const Counting edited = waitForCount(*bar);
    if (bar->countText() != QStringLiteral("? of 150,001"))
        qFatal("after the edit: %s", qPrintable(bar->countText()));

    // The references: one pass over the text, and the count in one go.
    const QString text = view.document()->toRawText();
    QElapsedTimer clock;
    clock.start();
    const qsizetype nowhere = text.indexOf(QStringLiteral("zzzz"), 0, Qt::CaseInsensitive);
    const double onePass = msSince(clock);
    clock.restart();
    MatchScan inOneGo(shownText(view.document()->toRawText()), { QStringLiteral("naht") });
    inOneGo.scan(text.size());
    const double oneGo = msSince(clock);
    if (nowhere >= 0 || inOneGo.count() != 150'001)
        qFatal("the references found the wrong matches");

    const double first = std::max({ farKey, noMatchKey, everyLineKey });
    const double stall = std::max(typed.longestStall, edited.longestStall);
    std::printf("find in a 10 MB protocol of 150,000 lines\n");
    std::printf("  slowest key in the box: %.1f ms (match on the last line %.1f, no match %.1f, "
                "a match on every line %.1f); one pass of indexOf %.1f ms\n",
        first, farKey, noMatchKey, everyLineKey, onePass);
    std::printf("  counting 150,000 matches: %.0f ms after the last key, longest stall %.1f ms; "
                "after an edit %.0f ms (250 ms of it the pause for the keys to rest), longest stall %.1f ms; "
                "in one go %.1f ms\n",
        typed.total, typed.longestStall, edited.total, edited.longestStall, oneGo);
    std::fflush(stdout);
    printResult("find.first", first, "ms", onePass, "<100ms", verdictOf(first < 100),
        "slowest key in the find box on a 10 MB protocol vs. one case-insensitive indexOf over it");
    printResult("find.stall", stall, "ms", oneGo, "<50ms", verdictOf(stall < 50),
        "longest event-loop stall while counting 150,000 matches vs. counting them in one go");
    printResult("find.count", typed.total, "ms", oneGo, "-", Verdict::Info,
        "time until the count of 150,000 matches shows vs. counting them in one go");
    return first < 100 && stall < 50 ? 0 : 1;
}
