// orlo-stelvo-qvl pdf against the Print command: the same pages, lines and
// page texts for the same protocol, without a display.
#include "app/frmmain.h"
#include "base/appstate.h"
#include "base/settingsstore.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/cp1252.h"
#include "documents/documentcommands.h"
#include "documents/protocolformat.h"
#include "documents/protocolview.h"
#include "faults/filesizelimit.h"
#include "i18n/stringtable.h"
#include "printing/pagination.h"
#include "printing/printcommanddriver.h"
#include "printing/protocolpdf.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Outcome of one run of the companion program; status stays -1 and err stays empty when the
// program does not finish within a minute or does not exit normally.
struct Run
{
    int status = -1;
    QString err;
};

// A protocol of three pages: 70 lines, a page break, and characters beyond ASCII.
QByteArray protocolText()
{
    // The leading CR LF starts the protocol with an empty line; the 70 lines then fill two pages
    // and the form feed starts the third.
    QString text = QStringLiteral("\r\n");
    for (int line = 1; line <= 70; ++line)
        text += QStringLiteral("Naht %1  12,5 kA  0,2 s  %2\r\n").arg(line).arg(QString::fromUtf8("Grüße µ°"));
    text += QStringLiteral("\f\r\nSeite drei\r\n");
    // toCp1252 turns the text, ü, ß, µ and ° included, into single-byte protocol text.
    return toCp1252(text).bytes;
}
} // namespace

class tst_ProtocolPdf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void viewLineEndsAsPrinted_data();
    void viewLineEndsAsPrinted();
    void sameAsPrintCommand_data();
    void sameAsPrintCommand();
    void defaultLanguageFromTheSystem_data();
    void defaultLanguageFromTheSystem();
    void folderOfProtocolsWithFailures();
    void failureCountAgreesWithItsVerb_data();
    void failureCountAgreesWithItsVerb();
    void namesThatDifferOnlyInCaseClash();
    void secondRunOverItsOwnFolder();
    void failedOutputKeepsTheOldFile_data();
    void failedOutputKeepsTheOldFile();
    void wrongUsage_data();
    void wrongUsage();

private:
    Run run(const QStringList &arguments, const QString &language = {});
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void putProtocol(const QString &name, const QByteArray &text);

    QString m_program;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ProtocolPdf::initTestCase()
{
    // No CUPS server: the Print command can only print into a PDF file.
    qputenv("CUPS_SERVER", (TestEnvironment::root() + QStringLiteral("/no-cups.sock")).toLocal8Bit());
    // Both tools must be on the path; without them the test stops here with a message naming
    // poppler-utils.
    for (const char *tool : { "pdfinfo", "pdftotext" })
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), "poppler-utils is needed");
    // The companion program is found only through ORLO_BINARY_DIR, and the test stops if no
    // executable is there.
    m_program = qEnvironmentVariable("ORLO_BINARY_DIR") + QStringLiteral("/orlo-stelvo-qvl");
    QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program));
}

void tst_ProtocolPdf::init()
{
    TestEnvironment::clearSettings();
    resetAppState();
    // QtTest calls init before every test function and every data row, so each gets fresh
    // settings, fresh app state and an empty folder; replacing the unique_ptr deletes the previous
    // folder.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_ProtocolPdf::cleanup() { }

Run tst_ProtocolPdf::run(const QStringList &arguments, const QString &language)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No display of any kind.
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QString::fromLatin1(name));
    // An empty language leaves the inherited locale; otherwise LC_ALL and LANG name it, and
    // LANGUAGE is dropped so it cannot put another language ahead of it.
    if (!language.isEmpty()) {
        environment.insert(QStringLiteral("LC_ALL"), language);
        environment.insert(QStringLiteral("LANG"), language);
        environment.remove(QStringLiteral("LANGUAGE"));
    }
    process.setProcessEnvironment(environment);
    // Every call runs the pdf subcommand, with the given arguments after it.
    process.start(m_program, QStringList { QStringLiteral("pdf") } + arguments);
    Run result;
    // Standard error is read only after a normal exit.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.status = process.exitCode();
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

void tst_ProtocolPdf::putProtocol(const QString &name, const QByteArray &text)
{
    const ProtocolEncoding encoded = ProtocolFormat::encode(text);
    // A protocol that ProtocolFormat cannot store fails the check before anything is written.
    QVERIFY(!encoded.unstorable);
    put(path(name), encoded.bytes);
}

void tst_ProtocolPdf::viewLineEndsAsPrinted_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("printed");
    // Printed text always ends with one more CR LF than the view's last line; for empty input that
    // CR LF is the whole output.
    QTest::newRow("empty") << QByteArray() << QByteArray("\r\n");
    QTest::newRow("CR LF lines") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n\r\n");
    QTest::newRow("lone CR and LF end lines in the view")
        << QByteArray("a\rb\nc\r\n") << QByteArray("a\r\nb\r\nc\r\n\r\n");
    // LF followed by CR is not a pair: each ends a line, so a\n\rb becomes a, an empty line and b.
    QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb\r\n");
}

void tst_ProtocolPdf::viewLineEndsAsPrinted()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, printed);
    QCOMPARE(printedAfterOpen(plain), printed);
    // As the Print command writes it for a view that has just read the text.
    ProtocolView view;
    // Mimics a view that has just read the file: CR LF pairs become LF first, then any CR left
    // becomes LF; the other order would turn each CR LF into two line ends.
    view.setPlainText(fromCp1252(plain).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n'));
    // The Print command's bytes for the view plus the closing CR LF must equal printedAfterOpen,
    // so both paths end lines alike.
    QCOMPARE(printableBytes(view.wholeText()) + "\r\n", printed);
}

void tst_ProtocolPdf::sameAsPrintCommand_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("offset");
    QTest::newRow("English") << "en" << int(OffsetEnglish);
    QTest::newRow("German") << "de" << int(OffsetGerman);
}

void tst_ProtocolPdf::sameAsPrintCommand()
{
    QFETCH(QString, lang);
    QFETCH(int, offset);
    // Non-ASCII letters and quotes in the company settings must reach the first page's header
    // unchanged through both paths.
    WriteSetting(QStringLiteral("CpyName"), QString::fromUtf8("Schweißwerk Süd"));
    WriteSetting(QStringLiteral("CpyAdd"), QStringLiteral("Halle 3, \"Linie B\""));
    putProtocol("in.qvl", protocolText());

    // The Print command runs in this process under this language offset; the companion gets the
    // same language through --lang.
    appState().LangOffset = qint16(offset);
    frmMain window;
    OpenFileCommand(window, path("in.qvl"));
    QVERIFY(!window.textView().wholeText().isEmpty());
    TestDesktop desktop;
    // The PDF file question of the Print command is answered with this path.
    desktop.pdfFileAnswer = path("printed.pdf");
    // choose(ResText(1091)) selects that entry in the print dialog before it is confirmed.
    QVERIFY(runPrintCommand(window, choose(ResText(1091))));
    QCOMPARE(desktop.messages, QStringList());

    const Run companion = run({ path("in.qvl"), "-o", path("companion.pdf"), "--lang", lang });
    QCOMPARE(companion.err, QString());
    QCOMPARE(companion.status, 0);

    QCOMPARE(pdfPageCount(path("companion.pdf")), 3);
    QCOMPARE(pdfPageCount(path("printed.pdf")), 3);
    const QStringList pages = pdfPageTexts(path("companion.pdf"));
    // The page texts must match page by page, not only in count.
    QCOMPARE(pages, pdfPageTexts(path("printed.pdf")));
    // The second page carries the page label followed by its number.
    QVERIFY2(pages.value(1).contains(ResText(1074) + QStringLiteral(" 2")), qPrintable(pages.value(1)));
    QVERIFY(pages.value(0).contains(QString::fromUtf8("Schweißwerk Süd - Halle 3, \"Linie B\" - ") + ResText(1073)));
    QVERIFY(pages.value(2).contains(QStringLiteral("Seite drei")));
}

void tst_ProtocolPdf::defaultLanguageFromTheSystem_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("pageLabel");
    QTest::newRow("German system") << "de_DE.UTF-8"
                                   << "Seite:";
    QTest::newRow("Italian system") << "it_IT.UTF-8"
                                    << "Pagina:";
    QTest::newRow("French system: English") << "fr_FR.UTF-8"
                                            << "Page:";
    QTest::newRow("no language: English") << "C"
                                          << "Page:";
}

void tst_ProtocolPdf::defaultLanguageFromTheSystem()
{
    QFETCH(QString, locale);
    QFETCH(QString, pageLabel);
    putProtocol("in.qvl", "one line\r\n");
    // No --lang, so the program takes its language from the locale; French and the C locale fall
    // back to English, as the data rows show.
    const Run companion = run({ path("in.qvl"), "-o", path("out.pdf") }, locale);
    QCOMPARE(companion.status, 0);
    const QString page = pdfPageTexts(path("out.pdf")).value(0);
    QVERIFY2(page.contains(pageLabel + QStringLiteral(" 1")), qPrintable(page));
}

void tst_ProtocolPdf::folderOfProtocolsWithFailures()
{
    // ResText in this process then yields the Italian texts that the companion, run with --lang it
    // under the C locale, must write.
    appState().LangOffset = OffsetItalian;
    putProtocol("a.qvl", "first\r\n");
    putProtocol("b.qvl", "second\r\n\f\r\nthird\r\n");
    putProtocol("empty.qvl", QByteArray());
    QDir().mkpath(path("other"));
    putProtocol("other/a.qvl", "same name\r\n");
    // This nested folder does not exist yet; the program creates it.
    const QString out = path("out/pdfs"); // made as needed

    const Run companion = run({ path("a.qvl"), path("missing.qvl"), path("empty.qvl"), path("other/a.qvl"),
                                  path("b.qvl"), "--out-dir", out, "--lang", "it" },
        QStringLiteral("C"));

    // Status 1 means some inputs failed while the rest were converted; usage errors give 2
    // instead.
    QCOMPARE(companion.status, 1);
    // Each failure is told, and the others are still converted.
    QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name), (QStringList { "a.pdf", "b.pdf" }));
    QCOMPARE(pdfPageCount(out + "/a.pdf"), 1);
    QCOMPARE(pdfPageCount(out + "/b.pdf"), 2);
    QVERIFY(pdfPageTexts(out + "/a.pdf").value(0).contains("first"));
    const auto told = [&](const QString &text) {
        // The resource texts use CR LF while stderr carries LF, so the expected text is converted
        // before searching.
        return companion.err.contains(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    };
    // Only the part of text 1088 before %1 is used, followed directly by the path.
    QVERIFY2(told(ResText(1088).section("%1", 0, 0) + path("missing.qvl")), qPrintable(companion.err));
    QVERIFY2(told(ResText(1164).arg(path("empty.qvl"))), qPrintable(companion.err));
    QVERIFY2(told(ResText(1165).arg(path("a.qvl"), path("other/a.qvl"), out + "/a.pdf")), qPrintable(companion.err));
    // 3 of the 5 inputs failed: the missing one, the empty one and the second a.qvl.
    QVERIFY2(told(ResText(1166).arg(3).arg(5)), qPrintable(companion.err));
}

// "1 of 4 files ... konnte", "2 of 4 files ... konnten": the verb follows
// the number of files that failed.
void tst_ProtocolPdf::failureCountAgreesWithItsVerb_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("missing");
    QTest::addColumn<QString>("told");
    QTest::newRow("German, one") << "de_DE.UTF-8" << 1 << "1 von 3 Dateien konnte nicht in PDF umgewandelt werden.";
    QTest::newRow("German, two") << "de_DE.UTF-8" << 2 << "2 von 3 Dateien konnten nicht in PDF umgewandelt werden.";
    QTest::newRow("Spanish, one") << "es_ES.UTF-8" << 1 << "1 de 3 archivos no se pudo convertir a PDF.";
    QTest::newRow("Spanish, two") << "es_ES.UTF-8" << 2 << "2 de 3 archivos no se pudieron convertir a PDF.";
    QTest::newRow("English, one") << "C" << 1 << "1 of 3 files could not be turned into PDF.";
    QTest::newRow("Italian, one") << "it_IT.UTF-8" << 1 << "Impossibile convertire in PDF 1 file su 3.";
}

void tst_ProtocolPdf::failureCountAgreesWithItsVerb()
{
    QFETCH(QString, locale);
    QFETCH(int, missing);
    QFETCH(QString, told);
    putProtocol("a.qvl", "first\r\n");
    QStringList arguments { path("a.qvl"), path("missing 1.qvl"), path("missing 2.qvl") };
    // With missing == 1 the second name is created, so only missing 1.qvl fails, giving 1 of 3;
    // otherwise both fail, giving 2 of 3.
    if (missing == 1)
        putProtocol("missing 2.qvl", "there after all\r\n");
    const Run companion = run(arguments + QStringList { "--out-dir", path("out") }, locale);
    QCOMPARE(companion.status, 1);
    // The summary is the last line on stderr.
    QVERIFY2(companion.err.endsWith(told + QLatin1Char('\n')), qPrintable(companion.err));
}

// Archives move between systems whose file systems ignore case: A.pdf and
// a.pdf would be one file there.
void tst_ProtocolPdf::namesThatDifferOnlyInCaseClash()
{
    QDir().mkpath(path("X"));
    QDir().mkpath(path("Y"));
    putProtocol("X/A.qvl", "from X\r\n");
    putProtocol("Y/a.qvl", "from Y\r\n");
    const QString out = path("out");
    // A.pdf and a.pdf differ only in case; the first input keeps its file and the second is
    // skipped, with the clash told first on stderr.
    const Run companion = run({ path("X/A.qvl"), path("Y/a.qvl"), "--out-dir", out }, QStringLiteral("C"));
    QCOMPARE(companion.status, 1);
    QVERIFY2(companion.err.startsWith(QStringLiteral("%1 and %2 would both be written to %3.\n%2 was skipped.\n")
                                          .arg(path("X/A.qvl"), path("Y/a.qvl"), out + "/a.pdf")),
        qPrintable(companion.err));
    // Only the first input's A.pdf exists, and it holds X's text.
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList { "A.pdf" });
    QVERIFY(pdfPageTexts(out + "/A.pdf").value(0).contains("from X"));
}

// pdf archive/* --out-dir archive, twice: the second run finds the PDFs of
// the first among its inputs, and leaves them as they are.
void tst_ProtocolPdf::secondRunOverItsOwnFolder()
{
    putProtocol("a.qvl", "first\r\n");
    putProtocol("b.qvl", "second\r\n");
    // The output folder is the folder that holds the inputs.
    const Run first = run({ path("a.qvl"), path("b.qvl"), "--out-dir", m_dir->path() }, QStringLiteral("C"));
    QCOMPARE(first.status, 0);
    const QByteArray pdf = contentOf(path("a.pdf"));
    QVERIFY(pdf.startsWith("%PDF-"));

    // The shell's order: a.pdf, a.qvl, b.pdf, b.qvl.
    const QStringList all = QDir(m_dir->path()).entryList(QDir::Files, QDir::Name);
    QStringList inputs;
    for (const QString &name : all)
        inputs << path(name);
    const Run second = run(inputs + QStringList { "--out-dir", m_dir->path() }, QStringLiteral("C"));
    // Status 1 because a.pdf is both an input and an output target; it stays byte for byte the
    // same, and no file is added or removed.
    QCOMPARE(second.status, 1);
    QCOMPARE(contentOf(path("a.pdf")), pdf);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files, QDir::Name), all);
    QVERIFY2(second.err.contains(
                 QStringLiteral("%1 is also one of the input files and would be overwritten.").arg(path("a.pdf"))),
        qPrintable(second.err));
}

void tst_ProtocolPdf::failedOutputKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<qint64>("fileSizeLimit"); // 0 for none
    QTest::addColumn<QString>("told");
    QTest::newRow("unreadable input") << "missing.qvl"
                                      << "out.pdf" << qint64(0) << "The file cannot be opened:";
    QTest::newRow("no such folder") << "in.qvl"
                                    << "no such folder/out.pdf" << qint64(0) << "The file cannot be saved:";
    // The new document is larger than the disk allows: writing fails half-way.
    QTest::newRow("old PDF, disk full half-way") << "long.qvl"
                                                 << "out.pdf" << qint64(32 * 1024) << "Printing failed:";
}

void tst_ProtocolPdf::failedOutputKeepsTheOldFile()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(qint64, fileSizeLimit);
    QFETCH(QString, told);
    putProtocol("in.qvl", "line\r\n");
    QByteArray longText;
    // 3000 lines make a document large enough that the third row's 32 KiB limit stops the write
    // part way.
    for (int line = 1; line <= 3000; ++line)
        longText += "Naht " + QByteArray::number(line) + "  12,5 kA  0,2 s\r\n";
    putProtocol("long.qvl", longText);
    // out.pdf already holds other bytes, so each row can show that a failure leaves it alone.
    put(path("out.pdf"), "earlier PDF");
    // Hidden entries are listed too, so a leftover temporary file of any name would show in the
    // later comparison.
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden);

    Run failed;
    {
        // The limit, when set, exists only for the failed run; leaving the block ends it before
        // the retry.
        std::optional<FileSizeLimit> full;
        if (fileSizeLimit > 0) {
            full.emplace(fileSizeLimit);
            QVERIFY(full->isActive());
        }
        failed = run({ path(input), "-o", path(output) }, QStringLiteral("C"));
    }
    QCOMPARE(failed.status, 1);
    QVERIFY2(failed.err.startsWith(told), qPrintable(failed.err));
    QCOMPARE(contentOf(path("out.pdf")), QByteArray("earlier PDF"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden), before); // no fragment left

    const Run replaced
        = run({ path(input == "missing.qvl" ? "in.qvl" : input), "-o", path("out.pdf") }, QStringLiteral("C"));
    QCOMPARE(replaced.status, 0);
    QVERIFY(pdfPageCount(path("out.pdf")) >= 1);
}

void tst_ProtocolPdf::wrongUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("told"); // what was wrong, before the usage
    // Every wrong combination of inputs and outputs gets this one message.
    const QString shape = "pdf takes protocol files and either -o OUT.pdf (for one file) or --out-dir DIR.";
    QTest::newRow("nothing") << QStringList {} << shape;
    QTest::newRow("no output") << QStringList { "in.qvl" } << shape;
    QTest::newRow("no input") << QStringList { "-o", "out.pdf" } << shape;
    QTest::newRow("-o for two inputs") << QStringList { "a.qvl", "b.qvl", "-o", "out.pdf" } << shape;
    QTest::newRow("-o and --out-dir") << QStringList { "a.qvl", "-o", "out.pdf", "--out-dir", "dir" } << shape;
    QTest::newRow("-o twice") << QStringList { "a.qvl", "-o", "out.pdf", "-o", "other.pdf" } << shape;
    QTest::newRow("-o without a file") << QStringList { "a.qvl", "-o" } << "-o needs a value.";
    // The = form with an empty value counts as a missing value, like -o at the end.
    QTest::newRow("--out-dir= without a folder") << QStringList { "a.qvl", "--out-dir=" } << "--out-dir needs a value.";
    QTest::newRow("unknown language") << QStringList { "a.qvl", "-o", "out.pdf", "--lang", "fr" }
                                      << "Unknown language: fr (de, en, es or it)";
    QTest::newRow("unknown option") << QStringList { "a.qvl", "-o", "out.pdf", "--landscape" }
                                    << "Unknown option: --landscape";
}

void tst_ProtocolPdf::wrongUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, told);
    const Run companion = run(arguments, QStringLiteral("C"));
    // Usage errors exit with 2, apart from the 1 of failed conversions.
    QCOMPARE(companion.status, 2);
    // The specific complaint comes first, then the usage text on the next line.
    QVERIFY2(companion.err.startsWith(told + QStringLiteral("\nusage:")), qPrintable(companion.err));
    // The arguments are relative, so out.pdf would land in this process's current folder; none may
    // be written there.
    QVERIFY(!QFileInfo::exists(QStringLiteral("out.pdf")));
}

ORLO_TEST_MAIN(tst_ProtocolPdf)
#include "tst_protocolpdf.moc"
