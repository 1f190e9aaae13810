// Finding text in protocol files as their reader sees it: decoded lines,
// case folded over Windows-1252, line numbers as an editor counts them.
#include "archive/protocolsearch.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/protocolformat.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {
// Umlauts in both cases, the micro sign, a page break, the sharp s, Ÿ and ÿ.
const QByteArray Protocol = "Protokoll 4711\r\n"
                            "Naht 1  \xc4\xd6\xdc  350 \xb5m  OK\r\n"
                            "\f\r\n"
                            "Naht 2  \xe4\xf6\xfc stra\xdf"
                            "e  \x9f  FEHLER\r\n"
                            "\r\n"
                            "Ende \xff\r\n";

// Formats each hit as its line number, a colon and the line's text, so a whole result compares
// against one QStringList; no hits give an empty list.
QStringList shown(const QList<ProtocolSearch::Hit> &hits)
{
    QStringList lines;
    for (const ProtocolSearch::Hit &hit : hits)
        lines << QString::number(hit.line) + QLatin1Char(':') + hit.toString();
    return lines;
}

// The file is opened because setFileTime works only on an open file. A failing QVERIFY here
// returns from this helper alone: the test is marked failed, but the caller goes on.
void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}
} // namespace

// Before each test, init gives it a new temporary folder holding p.qvl, the encoded Protocol text;
// the test methods search that file or add their own.
class tst_ProtocolSearch : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Replacing the pointer destroys the previous QTemporaryDir and its files, so files made
        // or removed by one test never reach the next.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The file holds what ProtocolFormat::encode produces, not the plain text, so every
        // expected hit below also checks that the search decodes before matching.
        put(path("p.qvl"), ProtocolFormat::encode(Protocol).bytes);
    }

    void findsDecodedLines_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("expression");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QStringList>("hits");
        // The expected strings carry the same "line:" prefix that shown() writes; the page-break
        // line appears as "3:\f", with the form feed kept in the text.
        const QString line2 = QString::fromUtf8("2:Naht 1  ÄÖÜ  350 µm  OK");
        const QString line4 = QString::fromUtf8("4:Naht 2  äöü straße  Ÿ  FEHLER");
        const QString line6 = QString::fromUtf8("6:Ende ÿ");
        QTest::newRow("fixed string") << "Naht" << false << false << QStringList { line2, line4 };
        QTest::newRow("case kept") << "naht" << false << false << QStringList();
        QTest::newRow("case ignored") << "nAHT" << false << true << QStringList { line2, line4 };
        QTest::newRow("umlauts, case kept") << "äöü" << false << false << QStringList { line4 };
        QTest::newRow("umlauts, case ignored") << "äÖü" << false << true << QStringList { line2, line4 };
        QTest::newRow("capital sharp s, case ignored") << "STRAẞE" << false << true << QStringList { line4 };
        QTest::newRow("Y with diaeresis, case ignored") << "ÿ" << false << true << QStringList { line4, line6 };
        QTest::newRow("micro sign") << "µm" << false << false << QStringList { line2 };
        QTest::newRow("not in Windows-1252") << "Ω" << false << true << QStringList();
        QTest::newRow("empty pattern: every line")
            << "" << false << false << QStringList { "1:Protokoll 4711", line2, "3:\f", line4, "5:", line6 };
        QTest::newRow("expression") << "^Naht \\d" << true << false << QStringList { line2, line4 };
        QTest::newRow("expression, umlauts, case ignored") << "ÄÖÜ\\s" << true << true << QStringList { line2, line4 };
        QTest::newRow("expression, words of umlauts") << "\\bstraße\\b" << true << false << QStringList { line4 };
        QTest::newRow("expression, whole line") << "^$" << true << false << QStringList { "5:" };
    }
    // Every row must leave patternError empty, including the Ω row, so a pattern outside
    // Windows-1252 finds nothing rather than being refused.
    void findsDecodedLines()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, expression);
        QFETCH(bool, ignoreCase);
        QFETCH(QStringList, hits);
        ProtocolSearch search({ pattern, expression, ignoreCase });
        QCOMPARE(search.patternError(), QString());
        const ProtocolSearch::FileResult result = search.searchFile(path("p.qvl"));
        QVERIFY(!result.readError);
        QCOMPARE(shown(result.hits), hits);
    }

    void lineNumbersFarIntoAFile()
    {
        QByteArray text;
        for (int n = 1; n <= 5000; ++n)
            text += n % 100 == 0 ? QByteArray("\f\r\n") : "Zeile " + QByteArray::number(n) + "\r\n";
        put(path("long.qvl"), ProtocolFormat::encode(text).bytes);
        ProtocolSearch search({ QStringLiteral("zeile 432"), false, true });
        QStringList expected { "432:Zeile 432" };
        for (int n = 4320; n <= 4329; ++n)
            expected << QStringLiteral("%1:Zeile %1").arg(n);
        QCOMPARE(shown(search.searchFile(path("long.qvl")).hits), expected);

        ProtocolSearch first({ QStringLiteral("Zeile 4"), false, false, true });
        QCOMPARE(shown(first.searchFile(path("long.qvl")).hits), QStringList { "4:Zeile 4" });
    }

    void invalidExpressionSaysWhy()
    {
        // The bracket is never closed, so the error is reported when the search is built, before
        // any file is read.
        ProtocolSearch search({ QStringLiteral("(Naht"), true, false });
        QVERIFY(!search.patternError().isEmpty());
    }

    // The protocol files of a folder, not of its subfolders, newest first;
    // files of one time by name from Z to A.
    void folderNewestFirst()
    {
        const QDateTime base(QDate(2026, 12, 13), QTime(14, 0));
        const QList<std::pair<QString, int>> files { { "a.qvl", 4 }, { "b.qvl", 3 }, { "c.qvl", 3 }, { "D.QVL", 1 },
            { "notes.txt", 9 }, { "sub/e.qvl", 9 } };
        // sub/e.qvl is the newest protocol, so leaving it out of the result shows that subfolders
        // are not entered.
        QVERIFY(QDir(m_dir->path()).mkdir("sub"));
        for (const auto &[name, hour] : files) {
            // The content does not matter here; only the names and the modification times decide
            // the order.
            put(path(name), "x");
            setModified(path(name), base.addSecs(hour * 3600));
        }
        // p.qvl from init carries the current time and would head the list, so it is removed to
        // leave only the files with set times.
        QVERIFY(removeFile(path("p.qvl")));
        const std::optional<QStringList> found = ProtocolSearch::protocolFilesIn(m_dir->path());
        QVERIFY(found);
        // With hours a=4, b=3, c=3, D=1, a comes first, then c before b on their tie, then D.
        // D.QVL counts despite its upper-case suffix, while notes.txt, though newest, is left out.
        QCOMPARE(*found, (QStringList { path("a.qvl"), path("c.qvl"), path("b.qvl"), path("D.QVL") }));
        // A folder that does not exist gives no list at all, which differs from an empty list.
        QVERIFY(!ProtocolSearch::protocolFilesIn(path("gone")));
    }

    // A file that cannot be read is handed over with the reason; the others
    // are still searched, and progress counts every file.
    void runReportsEachFile()
    {
        // q.qvl can be read but holds no "Naht", and it is missing from the expected results: a
        // file reaches the result callback only with hits or with a read error. Progress still
        // counts it.
        put(path("q.qvl"), ProtocolFormat::encode("nichts\r\n").bytes);
        ProtocolSearch search({ QStringLiteral("Naht"), false, false });
        QStringList results;
        QList<qsizetype> progress;
        const bool done = search.run(
            { path("p.qvl"), path("missing.qvl"), path("q.qvl"), path("p.qvl") },
            [&](const ProtocolSearch::FileResult &result) {
                results << QFileInfo(result.path).fileName()
                        + (result.readError ? QStringLiteral(" unreadable")
                                            : QStringLiteral(" %1").arg(result.hits.size()));
            },
            [&](qsizetype done, qsizetype total) {
                // On failure QCOMPARE returns from this lambda before progress is appended, so the
                // check on progress below fails too.
                QCOMPARE(total, 4);
                progress << done;
            });
        QVERIFY(done);
        // p.qvl appears twice in the list and is searched and reported twice, each time with its
        // two "Naht" lines.
        QCOMPARE(results, (QStringList { "p.qvl 2", "missing.qvl unreadable", "p.qvl 2" }));
        QCOMPARE(progress, (QList<qsizetype> { 1, 2, 3, 4 }));
    }

    // Many files are searched on several threads; the results still come in
    // the order of the files, on the calling thread, and a cancel stops them.
    void manyFilesInOrder()
    {
        QStringList paths;
        // Every file with i % 7 == 3 is left out: 3, 10, … 395, which is 57 of the 400. Their
        // results must still appear in their place in the order.
        for (int i = 0; i < 400; ++i) {
            const QString name = QStringLiteral("f%1.qvl").arg(i);
            if (i % 7 != 3) // every seventh is missing
                put(path(name), ProtocolFormat::encode("Kopf\r\nNaht " + QByteArray::number(i) + "\r\n").bytes);
            paths << path(name);
        }
        ProtocolSearch search({ QStringLiteral("Naht"), false, false });
        QStringList results;
        qsizetype lastDone = 0;
        bool inOrder = true, onThisThread = true;
        const auto collect = [&](const ProtocolSearch::FileResult &result) {
            // thread() is the test object's thread, so this records whether every callback ran on
            // the thread that called run.
            onThisThread = onThisThread && QThread::currentThread() == thread();
            results << QFileInfo(result.path).fileName()
                    + (result.readError ? QStringLiteral(" unreadable") : QLatin1Char(' ') + result.hits[0].toString());
        };
        QVERIFY(
            search.run(paths, collect, [&](qsizetype done, qsizetype) { inOrder = inOrder && done == ++lastDone; }));
        QStringList expected;
        for (int i = 0; i < 400; ++i)
            expected << QStringLiteral("f%1.qvl ").arg(i)
                    + (i % 7 == 3 ? QStringLiteral("unreadable") : QStringLiteral("Naht %1").arg(i));
        QCOMPARE(results, expected);
        QVERIFY(inOrder && onThisThread);
        QCOMPARE(lastDone, 400);

        // After the tenth result the callback sets cancel. run must then return false and deliver
        // nothing more, even if other threads have already searched later files.
        std::atomic_bool cancel = false;
        results.clear();
        const bool done = search.run(
            paths,
            [&](const ProtocolSearch::FileResult &result) {
                collect(result);
                // The flag is written on every call but turns true only at ten, so an eleventh
                // result would set it back and then show up in results.
                cancel = results.size() == 10;
            },
            {}, &cancel);
        QVERIFY(!done);
        QCOMPARE(results, expected.first(10));
    }

    // Cancel is set from the progress callback of the first file. Exactly one result is expected,
    // so the result for a file comes before its progress call, and the flag is checked before the
    // next file.
    void cancelStopsTheRun()
    {
        ProtocolSearch search({ QStringLiteral("Naht"), false, false });
        std::atomic_bool cancel = false;
        int results = 0;
        const bool done = search.run(
            { path("p.qvl"), path("p.qvl"), path("p.qvl") }, [&](const ProtocolSearch::FileResult &) { ++results; },
            [&](qsizetype, qsizetype) { cancel = true; }, &cancel);
        QVERIFY(!done);
        QCOMPARE(results, 1);
    }

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

ORLO_TEST_GUILESS_MAIN(tst_ProtocolSearch)
#include "tst_protocolsearch.moc"
