/*
 * Tests the print command of the main window end to end, first on a recording surface with two
 * fake printers and then through the real printing surface into PDF files that the poppler tools
 * read back. Each test function gets a fresh app state, settings, desktop and window from init(),
 * and cleanup() tears them down again. Tests fill the text view, sometimes select text, and call
 * runPrintCommand with a hand that works the print dialog. They then check what the surface
 * recorded, the working file's bytes, the messages the desktop collected, or the text, boxes and
 * fonts in the PDF.
 */
#include "app/frmmain.h"
#include "base/appstate.h"
#include "base/settingsstore.h"
#include "common/bindmount.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/documentstate.h"
#include "documents/protocolview.h"
#include "documents/workingfile.h"
#include "faults/filesizelimit.h"
#include "i18n/stringtable.h"
#include "printing/fakesurface.h"
#include "printing/pagetexts.h"
#include "printing/printcommanddriver.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>
#include <QtTest>

using PageStrings = QList<QStringList>;

namespace {
QString numberedLines(int from, int to)
{
    QStringList lines;
    for (int i = from; i <= to; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines.join(QLatin1Char('\n'));
}

// Bytes put into the working file before a command, so a test can prove the command left the file
// untouched.
const QByteArray Sentinel = "left by an earlier command\r\n";

// QVERIFY here returns only from this helper, so a failed open marks the test failed while the
// caller carries on.
void writeSentinel()
{
    QFile file(WorkingFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Sentinel);
}

// An unreadable or missing working file gives an empty array rather than a failure.
QByteArray workingFileBytes()
{
    QFile file(WorkingFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lines with any text on them: the header, the footer and the body lines that are not empty.
QStringList textLines(const QString &page)
{
    QStringList lines;
    for (const QString &line : page.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

// Builds the date the same way the page header is expected to show it, using the system locale's
// short format for the current day.
QString today()
{
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

// How the selection in the view came about before Print.
enum class Selecting { Find, FindNext, FindThenShiftRight, UserKeys, UserMouse, UserThenFind };
} // namespace
// Registers the enum with the meta-type system, which QTest::addColumn<Selecting> needs in the
// selection test's data table.
Q_DECLARE_METATYPE(Selecting)

class tst_PrintCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The command's steps, on a recording surface with two printers.
    void emptyViewOpensNothing();
    void cancelPrintsNothing();
    void presetsAndPrinterSwitch();
    void failuresAreReported_data();
    void failuresAreReported();
    void workingFileNotWritable();
    void pdfFileDialogCancelled();
    void longPrintShowsProgressWithCancel();
    void oldPdfStaysUntilTheNewOneIsComplete_data();
    void oldPdfStaysUntilTheNewOneIsComplete();
    void onlyTheUsersSelectionIsPreselected_data();
    void onlyTheUsersSelectionIsPreselected();
    void pdfFileRefusesTheArchiveFolder_data();
    void pdfFileRefusesTheArchiveFolder();

    // Through the real printing surface into PDF files.
    void noPrinterInstalled();
    void printsToPdf_data();
    void printsToPdf();
    void pageLayout();
    void languages_data();
    void languages();
    void companyDetails_data();
    void companyDetails();
    void pdfCannotBeWritten();

private:
    void useFakePrinters();
    QString printToPdf(const DialogHand &hand);

    // Created in init() and deleted in cleanup(); fake surfaces are handed to it through its
    // surface member.
    TestDesktop *m_desktop = nullptr;
    // Shared with the desktop as its surface, and released in cleanup() after the desktop is gone.
    std::shared_ptr<FakeSurface> m_fake;
    frmMain *m_window = nullptr;
    // Lives as long as the test object, so the PDF files of every test and data row stay side by
    // side until the run ends.
    QTemporaryDir m_pdfDir;
};

void tst_PrintCommand::initTestCase()
{
    // No CUPS server: this machine's printers stay out of the test, and the
    // only place to print to is a PDF file.
    qputenv("CUPS_SERVER", (TestEnvironment::root() + QStringLiteral("/no-cups.sock")).toLocal8Bit());
    // Every PDF test writes into this folder, so it must have been created.
    QVERIFY(m_pdfDir.isValid());
    // The real-surface tests read their PDFs back through these three tools and cannot run without
    // them.
    for (const char *tool : { "pdfinfo", "pdftotext", "pdffonts" })
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), "poppler-utils is needed");
}

// Runs before every test function and every data row, so no printer choice, language or company
// setting carries over from an earlier one.
void tst_PrintCommand::init()
{
    resetAppState();
    TestEnvironment::clearSettings();
    m_desktop = new TestDesktop;
    m_window = new frmMain;
}

// The window is deleted before the desktop it was created against.
void tst_PrintCommand::cleanup()
{
    delete m_window;
    delete m_desktop;
    m_fake.reset();
    // Removes the folder that workingFileNotWritable puts where the working file belongs; rmdir
    // does not remove an ordinary file.
    QDir().rmdir(WorkingFile());
}

// Two printers with the first as system default, so a test can tell the preset printer from one
// the user chose.
void tst_PrintCommand::useFakePrinters()
{
    m_fake = std::make_shared<FakeSurface>();
    m_fake->printers = { "Laser", "Ink" };
    m_fake->systemDefault = QStringLiteral("Laser");
    m_desktop->surface = m_fake;
}

// Thousands of pages take a while: after about a second their progress
// shows, and its Cancel button stops the pages.
void tst_PrintCommand::longPrintShowsProgressWithCancel()
{
    // Each page break waits 10 ms, so 1000 pages need at least ten seconds, far longer than the
    // delay before the progress appears.
    struct SlowSurface : FakeSurface
    {
        void newPage() override
        {
            QThread::msleep(10);
            FakeSurface::newPage();
        }
    };
    auto slow = std::make_shared<SlowSurface>();
    slow->printers = { "Laser" };
    slow->systemDefault = QStringLiteral("Laser");
    m_desktop->surface = slow;
    // Each page is a line of text followed by a form-feed line, so the text makes 1000 pages.
    QString text;
    for (int page = 1; page <= 1000; ++page)
        text += QStringLiteral("page %1\n\f\n").arg(page);
    m_window->textView().setPlainText(text);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));

    QString label, title;
    QTimer watch;
    // Polls every 20 ms for a visible progress dialog; the non-empty label guard makes it record
    // and press Cancel only once.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<QProgressDialog *>(widget);
            if (!progress || !progress->isVisible() || !label.isEmpty())
                continue;
            label = progress->labelText();
            title = progress->windowTitle();
            QPushButton *cancel = progress->findChild<QPushButton *>();
            QCOMPARE(cancel->text(), ResText(1031));
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    watch.start(20);
    // The command still counts as run, as the dialog was shown and confirmed, even though the
    // pages are cancelled.
    QVERIFY(runPrintCommand(*m_window, pressOk()));
    QVERIFY2(label.startsWith(QStringLiteral("Printing page ")) && label.endsWith(QStringLiteral(" of 1000")),
        qPrintable(label));
    QCOMPARE(title, ResText(1067));
    // The first page needs no newPage call, so the page count is the recorded "page" calls plus
    // one.
    const qsizetype pages = slow->calls.count(QStringLiteral("page")) + 1;
    QVERIFY2(pages < 1000, qPrintable(QString::number(pages)));
    // After a cancel the document is still ended, so "end" is the surface's last call.
    QCOMPARE(slow->calls.last(), QStringLiteral("end"));
    QVERIFY2(m_desktop->messages.isEmpty(), qPrintable(m_desktop->messages.join("; "))); // a cancel is no failure
}

// The real surface, slowed down so that the progress with its Cancel shows.
class SlowPdfSurface final : public PrintingSurface
{
public:
    // Every call but newPage is passed unchanged to a real QPrinterSurface.
    QStringList installedPrinters() const override { return m_surface.installedPrinters(); }
    QString defaultPrinter() const override { return m_surface.defaultPrinter(); }
    bool beginDocument(const PrintTarget &target) override { return m_surface.beginDocument(target); }
    void setFont(const PrintFont &font) override { m_surface.setFont(font); }
    void setX(qreal twips) override { m_surface.setX(twips); }
    void setY(qreal twips) override { m_surface.setY(twips); }
    void printLine(const QString &text) override { m_surface.printLine(text); }
    qreal lineHeight() const override { return m_surface.lineHeight(); }
    int pageNumber() const override { return m_surface.pageNumber(); }
    qreal pageHeight() const override { return m_surface.pageHeight(); }
    // The same 10 ms wait as the fake slow surface, so a real PDF print lasts long enough for the
    // progress dialog and its Cancel.
    void newPage() override
    {
        QThread::msleep(10);
        m_surface.newPage();
    }
    bool endDocument() override { return m_surface.endDocument(); }
    QString errorString() const override { return m_surface.errorString(); }

private:
    QPrinterSurface m_surface;
};

// The chosen PDF file is replaced only by a complete document: Cancel, and
// a disk that fills up half-way, leave the earlier PDF as it was.
void tst_PrintCommand::oldPdfStaysUntilTheNewOneIsComplete_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<qint64>("fileSizeLimit"); // 0 for none
    QTest::newRow("Cancel while the pages are made") << true << qint64(0);
    QTest::newRow("disk full half-way") << false << qint64(32 * 1024);
}

// The cancel row uses the slowed real surface and clicks Cancel once the progress shows; the
// disk-full row keeps the surface set up by init() and limits how large a file may grow. Either
// way the old PDF must keep its bytes and no other entry, hidden or not, may remain in the folder.
void tst_PrintCommand::oldPdfStaysUntilTheNewOneIsComplete()
{
    QFETCH(bool, cancel);
    QFETCH(qint64, fileSizeLimit);
    QTemporaryDir folder;
    const QString old = folder.filePath(QStringLiteral("old.pdf"));
    {
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier PDF");
    }
    // The PDF file dialog will answer with the path of the existing file, so the command prints
    // over it.
    m_desktop->pdfFileAnswer = old;
    QString text;
    for (int page = 1; page <= 1000; ++page)
        text += QStringLiteral("page %1\n\f\n").arg(page);
    m_window->textView().setPlainText(text);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));

    QTimer watch;
    bool cancelled = false;
    if (cancel) {
        m_desktop->surface = std::make_shared<SlowPdfSurface>();
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *progress = qobject_cast<QProgressDialog *>(widget);
                if (progress && progress->isVisible() && !cancelled) {
                    cancelled = true;
                    QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
                }
            }
        });
        watch.start(20);
    }
    {
        // Scoped to this block so that the size limit ends before the kept file is read back
        // below.
        std::optional<FileSizeLimit> full;
        if (fileSizeLimit > 0) {
            // 32 * 1024 = 32768 bytes, which the 1000-page document is meant to exceed part-way
            // through.
            full.emplace(fileSizeLimit);
            QVERIFY(full->isActive());
        }
        QVERIFY(runPrintCommand(*m_window, choose(ResText(1091))));
    }
    // Proves the cancel row really reached the progress dialog, and that the disk-full row never
    // clicked anything.
    QCOMPARE(cancelled, cancel);
    QFile kept(old);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("earlier PDF"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { "old.pdf" });
    // Only the disk-full row reports, formatting the message with the path in native separators; a
    // cancel reports nothing.
    const QStringList told = cancel ? QStringList() : QStringList { ResText(1093).arg(QDir::toNativeSeparators(old)) };
    QCOMPARE(m_desktop->messages, told);
}

// With no text there is nothing to print, so the command shows no dialog and returns false,
// touching neither surface nor working file.
void tst_PrintCommand::emptyViewOpensNothing()
{
    useFakePrinters();
    writeSentinel();
    QVERIFY(!runPrintCommand(*m_window, pressOk()));
    QVERIFY(m_fake->calls.isEmpty());
    QCOMPARE(workingFileBytes(), Sentinel);
}

// Picks the second printer in the dialog and then cancels, so the printer choice must not be
// stored.
void tst_PrintCommand::cancelPrintsNothing()
{
    useFakePrinters();
    writeSentinel();
    m_window->textView().setPlainText(QStringLiteral("text"));
    QVERIFY(runPrintCommand(*m_window, [](DataPrint &dialog) {
        dialog.findChild<QComboBox *>("Combo1")->setCurrentIndex(1);
        pressCancel()(dialog);
    }));
    QVERIFY(m_fake->calls.isEmpty());
    QCOMPARE(workingFileBytes(), Sentinel);
    // The stored printer is still the system default, as a choice is kept only when the dialog is
    // confirmed.
    QCOMPARE(appState().PrinterName, QStringLiteral("Laser"));
    QVERIFY(m_desktop->messages.isEmpty());
}

// The first run checks that the system default is preset and that choosing another printer sends
// the print there. The second run checks that this choice is preset next time and that a selection
// presets "Selected".
void tst_PrintCommand::presetsAndPrinterSwitch()
{
    useFakePrinters();
    m_window->textView().setPlainText(QStringLiteral("first\nsecond"));
    QString preselected;
    bool optSel = false;
    // Wraps a dialog hand so that the preset printer and the state of OptSel are recorded before
    // that hand acts.
    auto look = [&](const DialogHand &then) {
        return [&, then](DataPrint &dialog) {
            preselected = dialog.findChild<QComboBox *>("Combo1")->currentText();
            optSel = dialog.findChild<QRadioButton *>("OptSel")->isChecked();
            then(dialog);
        };
    };

    // The system's default first; a choice of another printer is kept for the run.
    QVERIFY(runPrintCommand(*m_window, look(choose(QStringLiteral("Ink")))));
    QCOMPARE(preselected, QStringLiteral("Laser"));
    QVERIFY(!optSel);
    QCOMPARE(m_fake->target.printerName, QStringLiteral("Ink"));
    // The body follows the first two lines the surface recorded; with nothing selected it is the
    // text as it stands.
    QCOMPARE(m_fake->lines().mid(2), (QStringList { "first", "second" }));

    // Selects positions 0 to 3 of "first\nsecond", which is "fir".
    QTextCursor cursor = m_window->textView().textCursor();
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    m_window->textView().setTextCursor(cursor);
    m_fake->calls.clear();
    QVERIFY(runPrintCommand(*m_window, look(pressOk())));
    QCOMPARE(preselected, QStringLiteral("Ink"));
    QVERIFY(optSel);
    QCOMPARE(m_fake->target.printerName, QStringLiteral("Ink"));
    // A selected print starts with three empty lines and then the selected text.
    QCOMPARE(m_fake->lines().mid(2), (QStringList { "", "", "", "fir" }));
    // The working file receives the same lines, each ended by CRLF: three empty lines, then "fir".
    QCOMPARE(workingFileBytes(), QByteArray("\r\n\r\n\r\nfir\r\n"));
}

void tst_PrintCommand::onlyTheUsersSelectionIsPreselected_data()
{
    QTest::addColumn<Selecting>("selecting");
    QTest::addColumn<bool>("selectedPreset"); // "Selected" rather than "All"
    QTest::addColumn<QStringList>("printed"); // the body lines
    const QStringList whole { "weld 1 ok", "weld 2 ok", "weld 3 failed" };
    // Find rows print the whole text with "All" preset. Shift+Right after Find adds the blank
    // after "weld", giving "weld ".
    QTest::newRow("a match Find left") << Selecting::Find << false << whole;
    QTest::newRow("the next match, by F3") << Selecting::FindNext << false << whole;
    QTest::newRow("a match the user then widened") << Selecting::FindThenShiftRight << true
                                                   << QStringList { "", "", "", "weld " };
    // Ctrl+Home then Shift+End selects the first line; a double-click two characters before the
    // end of the third line selects "failed".
    QTest::newRow("the user's, by keys") << Selecting::UserKeys << true << QStringList { "", "", "", "weld 1 ok" };
    QTest::newRow("the user's, by the mouse") << Selecting::UserMouse << true << QStringList { "", "", "", "failed" };
    // Four Shift+Right select "weld" by hand; opening Find and leaving it without typing must not
    // turn this into a Find selection.
    QTest::newRow("the user's, found again by Find")
        << Selecting::UserThenFind << true << QStringList { "", "", "", "weld" };
}

// Ctrl+F, a word, Esc: the last match stays selected, but it is no choice of
// what to print; "Selected" is preset only for a selection the user made.
void tst_PrintCommand::onlyTheUsersSelectionIsPreselected()
{
    // Each row builds its selection with real key and mouse events on the shown window, because
    // only the way a selection came about differs between rows.
    QFETCH(Selecting, selecting);
    QFETCH(bool, selectedPreset);
    QFETCH(QStringList, printed);
    useFakePrinters();
    ProtocolView &view = m_window->textView();
    view.setPlainText(QStringLiteral("weld 1 ok\nweld 2 ok\nweld 3 failed"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    view.setFocus();
    QTRY_VERIFY(view.hasFocus());
    // Keys go to whichever widget has focus, which moves between the view and the find field.
    const auto key = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    // Ctrl+F moves focus into the find field; Esc must return it to the view. Focus moves
    // asynchronously, hence the QTRY waits.
    const auto find = [&](bool typed, bool next) {
        key(Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtFind"));
        if (typed)
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("weld"));
        if (next)
            key(Qt::Key_F3);
        key(Qt::Key_Escape);
        QTRY_VERIFY(view.hasFocus());
    };
    // Every row starts from the start of the text.
    key(Qt::Key_Home, Qt::ControlModifier);
    switch (selecting) {
    case Selecting::Find:
        find(true, false);
        break;
    case Selecting::FindNext:
        find(true, true);
        break;
    case Selecting::FindThenShiftRight:
        find(true, false);
        key(Qt::Key_Right, Qt::ShiftModifier);
        break;
    case Selecting::UserKeys:
        key(Qt::Key_End, Qt::ShiftModifier);
        break;
    case Selecting::UserMouse: {
        // Moves to two characters before the end of the third block, inside "failed", so the
        // double-click selects that word.
        QTextCursor at(view.document()->findBlockByNumber(2));
        at.movePosition(QTextCursor::EndOfBlock);
        at.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, 2);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.cursorRect(at).center());
        break;
    }
    case Selecting::UserThenFind:
        for (int i = 0; i < 4; ++i)
            key(Qt::Key_Right, Qt::ShiftModifier);
        find(false, false);
        break;
    }
    QVERIFY(view.selectionLength() > 0); // Find leaves its match selected

    // Records whether "Selected" was preset, then confirms the dialog without changing it, so the
    // printed lines follow that preset.
    bool optSel = false;
    QVERIFY(runPrintCommand(*m_window, [&](DataPrint &dialog) {
        optSel = dialog.findChild<QRadioButton *>("OptSel")->isChecked();
        pressOk()(dialog);
    }));
    QCOMPARE(optSel, selectedPreset);
    QCOMPARE(m_fake->lines().mid(2), printed);
}

void tst_PrintCommand::pdfFileRefusesTheArchiveFolder_data()
{
    QTest::addColumn<QString>("chosen"); // in the temporary folder
    // Covers a plain path into the archive folder, the name of a file already archived, and the
    // same folder reached through another path.
    QTest::newRow("the archive folder") << "archive/weld.pdf";
    QTest::newRow("an archived protocol's name") << "archive/archived.qvl";
    QTest::newRow("the archive, through a bind mount") << "bind/weld.pdf";
}

// A PDF file is not printed into the archive folder, under whatever path:
// the command says why and asks again.
void tst_PrintCommand::pdfFileRefusesTheArchiveFolder()
{
    // The first chosen path points into the archive folder, so the command refuses it with a
    // message and asks again; the second path, next to the archive, is accepted and receives the
    // PDF.
    QFETCH(QString, chosen);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("archive"));
    QVERIFY(QDir().mkpath(archive));
    const QString archived = dir.filePath(QStringLiteral("archive/archived.qvl"));
    put(archived, "archived");
    WriteSetting(SettingKeys::ArchiveFolder, archive);
    // Without root the mount fails; only the row that uses the bind path needs it, so only that
    // row is skipped.
    const BindMount bind(archive, dir.filePath(QStringLiteral("bind")));
    if (chosen.startsWith(QLatin1String("bind/")) && !bind.ok())
        QSKIP("a bind mount needs root");
    QStringList answers { dir.filePath(chosen), dir.filePath(QStringLiteral("weld.pdf")) };
    // Each file question takes the next answer; a third question would take from an empty list.
    m_desktop->answerFile = [&](const FileChoice &) { return answers.takeFirst(); };
    m_window->textView().setPlainText(QStringLiteral("text"));

    QVERIFY(runPrintCommand(*m_window, choose(ResText(1091))));
    // Both answers were used, so the command asked exactly twice.
    QVERIFY(answers.isEmpty());
    QCOMPARE(m_desktop->messages, QStringList { ResText(1286).arg(QDir::toNativeSeparators(dir.filePath(chosen))) });
    // Nothing new was written into the archive, and the archived file kept its content.
    QCOMPARE(QDir(archive).entryList(QDir::Files | QDir::Hidden), QStringList { "archived.qvl" });
    QCOMPARE(contentOf(archived), QByteArray("archived"));
    QVERIFY(contentOf(dir.filePath(QStringLiteral("weld.pdf"))).startsWith("%PDF-"));
}

void tst_PrintCommand::failuresAreReported_data()
{
    QTest::addColumn<bool>("canBegin");
    QTest::addColumn<int>("messageId");

    // Beginning fails in the first row and ending fails in the second; each row pairs with its own
    // message id, formatted with the surface's error text.
    QTest::newRow("cannot start") << false << 1092;
    QTest::newRow("cannot finish") << true << 1093;
}

void tst_PrintCommand::failuresAreReported()
{
    QFETCH(bool, canBegin);
    QFETCH(int, messageId);
    useFakePrinters();
    // canEnd is false in both rows, so the first row shows that a failed begin is reported alone,
    // with no second message for the end.
    m_fake->canBegin = canBegin;
    m_fake->canEnd = false;
    m_window->textView().setPlainText(QStringLiteral("text"));
    QVERIFY(runPrintCommand(*m_window, pressOk()));
    QCOMPARE(m_desktop->messages, QStringList { ResText(qint16(messageId)).arg(QStringLiteral("fake failure")) });
}

void tst_PrintCommand::workingFileNotWritable()
{
    useFakePrinters();
    // Putting a folder where the working file belongs makes writing it fail.
    QFile::remove(WorkingFile());
    QVERIFY(QDir().mkpath(WorkingFile()));
    m_window->textView().setPlainText(QStringLiteral("text"));
    QVERIFY(runPrintCommand(*m_window, pressOk()));
    QCOMPARE(m_desktop->messages.size(), 1);
    // Only the part of the message before its first carriage return is compared.
    QVERIFY(m_desktop->messages[0].startsWith(ResText(1086).section(QLatin1Char('\r'), 0, 0)));
    // The working file is written before the surface is used, so its failure stops the print
    // before any surface call.
    QVERIFY(m_fake->calls.isEmpty());
}

// The PDF printer is chosen, but the file dialog yields no file, so the command stops without
// printing.
void tst_PrintCommand::pdfFileDialogCancelled()
{
    useFakePrinters();
    writeSentinel();
    m_window->textView().setPlainText(QStringLiteral("text"));
    // The protocol's path sets the folder and the name the save dialog proposes.
    m_window->document().loadedFromFile(QStringLiteral("/protocols/weld 12.qvl"));
    QVERIFY(runPrintCommand(*m_window, choose(QStringLiteral("PDF file"))));
    QCOMPARE(m_desktop->pdfFileAsked, 1);
    // A save dialog for a PDF file, in the folder of the protocol, named after it.
    const FileChoice &asked = m_desktop->fileChoices.constFirst();
    QCOMPARE(asked.kind, FileChoice::Kind::Save);
    QCOMPARE(asked.title, ResText(1091));
    // The folder is the protocol's own, with its trailing slash, and "weld 12.qvl" proposes "weld
    // 12.pdf".
    QCOMPARE(asked.directory, QStringLiteral("/protocols/"));
    QCOMPARE(asked.filter, ResText(1094));
    QCOMPARE(asked.defaultSuffix, QStringLiteral("pdf"));
    QCOMPARE(asked.proposedName, QStringLiteral("weld 12.pdf"));
    QVERIFY(m_fake->calls.isEmpty());
    QCOMPARE(workingFileBytes(), Sentinel);
    QVERIFY(m_desktop->messages.isEmpty());
    // The PDF file stays the current printer for the next command.
    QString preselected;
    // A second run shows the PDF entry preset although no file was printed.
    QVERIFY(runPrintCommand(*m_window, [&](DataPrint &dialog) {
        preselected = dialog.findChild<QComboBox *>("Combo1")->currentText();
        pressCancel()(dialog);
    }));
    QCOMPARE(preselected, QStringLiteral("PDF file"));
}

// Each call answers the file dialog with a new out<n>.pdf; the static counter keeps names apart
// across tests and data rows. Returns the PDF's path, or a marker string when no dialog was shown.
QString tst_PrintCommand::printToPdf(const DialogHand &hand)
{
    static int count = 0;
    m_desktop->pdfFileAnswer = m_pdfDir.filePath(QStringLiteral("out%1.pdf").arg(++count));
    if (!runPrintCommand(*m_window, hand))
        return QStringLiteral("<no dialog>");
    return m_desktop->pdfFileAnswer;
}

// With CUPS unreachable, the PDF file is the only entry and so the preset, and confirming asks for
// its file once.
void tst_PrintCommand::noPrinterInstalled()
{
    m_window->textView().setPlainText(QStringLiteral("text"));
    QStringList entries;
    QString preselected;
    const QString pdf = printToPdf([&](DataPrint &dialog) {
        auto *combo = dialog.findChild<QComboBox *>("Combo1");
        for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i);
        preselected = combo->currentText();
        pressOk()(dialog);
    });
    QCOMPARE(entries, QStringList { "PDF file" });
    QCOMPARE(preselected, QStringLiteral("PDF file"));
    QCOMPARE(m_desktop->pdfFileAsked, 1);
    QVERIFY(m_desktop->messages.isEmpty());
    QCOMPARE(pdfPageCount(pdf), 1);
}

void tst_PrintCommand::printsToPdf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart"); // -1: nothing selected
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<bool>("optSel");
    QTest::addColumn<QList<int>>("textLinesPerPage"); // body lines with text on them
    QTest::addColumn<PageStrings>("present");
    QTest::addColumn<PageStrings>("absent");

    // The expected page texts look for the header's and footer's labels besides the body.
    QTest::newRow("one line without line end")
        << "only line" << -1 << -1 << false << QList<int> { 1 } << PageStrings { { "only line", "Page: 1", "Date: " } }
        << PageStrings { {} };
    QTest::newRow("Windows-1252 characters and blanks")
        << QString::fromUtf8("Grüße  € 5,00  Ätzung") << -1 << -1 << false << QList<int> { 1 }
        << PageStrings { { QString::fromUtf8("Grüße"), QString::fromUtf8("€ 5,00"), QString::fromUtf8("Ätzung") } }
        << PageStrings { {} };
    // 66 text lines fill one page; the trailing line end adds no 67th line and no second page.
    QTest::newRow("66 lines and a line end: one page")
        << numberedLines(1, 66) + "\n"
        << -1 << -1 << false << QList<int> { 66 } << PageStrings { { "line 1\n", "line 66", "Page: 1" } }
        << PageStrings { { "Page: 2" } };
    // The 67th line moves to a second page, which again carries a date and page number.
    QTest::newRow("67 lines: two pages") << numberedLines(1, 67) << -1 << -1 << false << QList<int> { 66, 1 }
                                         << PageStrings { { "line 66", "Page: 1" }, { "line 67", "Page: 2", "Date: " } }
                                         << PageStrings { { "line 67" }, { "line 66" } };
    // A form-feed line at the very end adds no page.
    QTest::newRow("ends with a form-feed line: no empty extra page")
        << "a\nb\n\f" << -1 << -1 << false << QList<int> { 2 } << PageStrings { { "Page: 1" } } << PageStrings { {} };
    // "a", form feed, form feed, "b" makes three pages, the middle one holding one empty line and
    // so no text line.
    QTest::newRow("two form-feed lines: a page of one empty line")
        << "a\n\f\n\f\nb" << -1 << -1 << false << QList<int> { 1, 0, 1 }
        << PageStrings { { "Page: 1" }, { "Page: 2" }, { "Page: 3" } } << PageStrings { {}, {}, {} };
    // A form feed within "x\fHIDDEN" starts a new page, and that line's text is not printed.
    QTest::newRow("form feed inside a line blanks the whole line")
        << "a\nx\fHIDDEN\nb" << -1 << -1 << false << QList<int> { 1, 1 } << PageStrings { { "a" }, { "b" } }
        << PageStrings { { "HIDDEN" }, { "HIDDEN" } };
    // With the whole text selected, three empty lines come first, so page 1 holds 66 - 3 = 63 text
    // lines and page 2 the other 70 - 63 = 7.
    QTest::newRow("selection: three empty lines, then 63 lines on page 1")
        << numberedLines(1, 70) << 0 << int(numberedLines(1, 70).size()) << true << QList<int> { 63, 7 }
        << PageStrings { { "line 1\n", "line 63" }, { "line 64", "line 70", "Page: 2" } }
        << PageStrings { { "line 64" }, {} };
    // Positions 6 to 16 of "first\nsecond\nthird" cover "second\nthi".
    QTest::newRow("selection ending inside a line")
        << "first\nsecond\nthird" << 6 << 16 << true << QList<int> { 2 } << PageStrings { { "second", "thi" } }
        << PageStrings { { "first", "third" } };
    // OptSel with no selection prints the whole text.
    QTest::newRow("OptSel without a selection prints everything")
        << "first\nsecond" << -1 << -1 << true << QList<int> { 2 } << PageStrings { { "first", "second" } }
        << PageStrings { {} };
    // A selection exists, but "All" is chosen, so both lines are printed.
    QTest::newRow("a selection, but All chosen") << "first\nsecond" << 0 << 3 << false << QList<int> { 2 }
                                                 << PageStrings { { "first", "second" } } << PageStrings { {} };
}

// For each page, the first and last lines with text must be the header with today's date and the
// footer with its page number. The lines between them must equal the row's count, and the row's
// strings must or must not appear on that page.
void tst_PrintCommand::printsToPdf()
{
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(bool, optSel);
    QFETCH(QList<int>, textLinesPerPage);
    QFETCH(PageStrings, present);
    QFETCH(PageStrings, absent);

    m_window->textView().setPlainText(text);
    // A negative start means the row leaves nothing selected.
    if (selectionStart >= 0) {
        QTextCursor cursor = m_window->textView().textCursor();
        cursor.setPosition(selectionStart);
        cursor.setPosition(selectionEnd, QTextCursor::KeepAnchor);
        m_window->textView().setTextCursor(cursor);
    }
    const QString pdf = printToPdf(choose(QStringLiteral("PDF file"), optSel));
    QVERIFY2(m_desktop->messages.isEmpty(), qPrintable(m_desktop->messages.join(QLatin1Char('\n'))));

    QCOMPARE(pdfPageCount(pdf), textLinesPerPage.size());
    const QStringList pages = pdfPageTexts(pdf);
    QCOMPARE(pages.size(), textLinesPerPage.size());
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QStringList lines = textLines(pages[i]);
        // Every page, even one with no body text, has at least its header and footer.
        QVERIFY2(lines.size() >= 2, qPrintable(pages[i]));
        QVERIFY2(lines.first().contains(QLatin1String(" - Date: ") + today()), qPrintable(lines.first()));
        QVERIFY2(lines.last().trimmed().endsWith(QStringLiteral(" - Page: %1").arg(i + 1)), qPrintable(lines.last()));
        QCOMPARE(lines.size() - 2, textLinesPerPage[i]);
        // value(i) gives an empty list for pages the row does not describe.
        for (const QString &expected : present.value(i))
            QVERIFY2(
                pages[i].contains(expected), qPrintable(QStringLiteral("page %1 lacks %2").arg(i + 1).arg(expected)));
        for (const QString &unexpected : absent.value(i))
            QVERIFY2(!pages[i].contains(unexpected),
                qPrintable(QStringLiteral("page %1 has %2").arg(i + 1).arg(unexpected)));
    }
}

// Positions from pdftotext's word boxes are compared against the paint rect of a default PDF
// QPrinter, so the expected offsets do not depend on the paper size.
void tst_PrintCommand::pageLayout()
{
    WriteSetting(QStringLiteral("CpyName"), QStringLiteral("Acme"));
    m_window->textView().setPlainText(QStringLiteral("body\nsecond"));
    const QString pdf = printToPdf(pressOk());

    // Word boxes in points from the top-left of the sheet.
    const QString boxes = popplerOutput(QStringLiteral("pdftotext"), { "-bbox", pdf, "-" });
    // Reads the first box whose word is exactly the given text from the -bbox XHTML; a word that
    // is not found gives a null rectangle.
    auto box = [&](const QString &word) {
        const QRegularExpression pattern(
            QStringLiteral(R"re(xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">%1<)re")
                .arg(QRegularExpression::escape(word)));
        const QRegularExpressionMatch match = pattern.match(boxes);
        return match.hasMatch() ? QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                   QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()))
                                : QRectF();
    };
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Point);
    const qreal sheetHeight = printer.pageLayout().fullRect(QPageLayout::Point).height();

    const QRectF header = box(QStringLiteral("Acme"));
    const QRectF footer = box(QStringLiteral("Orlo-Stelvo"));
    const QRectF body = box(QStringLiteral("body"));
    const QRectF second = box(QStringLiteral("second"));
    QVERIFY2(!header.isNull() && !footer.isNull() && !body.isNull() && !second.isNull(), qPrintable(boxes));
    constexpr qreal tolerance = 1.5; // points
    // 1100 twips = 55 pt, 550 twips = 27.5 pt, 1440 twips = 72 pt.
    for (const QRectF &word : { header, footer, body })
        QVERIFY(qAbs(word.left() - (area.left() + 55)) < tolerance);
    QVERIFY(qAbs(header.top() - (area.top() + 27.5)) < tolerance);
    QVERIFY(qAbs(body.top() - (area.top() + 55)) < tolerance);
    // The footer sits 72 pt above the sheet's bottom edge, counted from the paint rect's top.
    QVERIFY(qAbs(footer.top() - (area.top() + sheetHeight - 72)) < tolerance);
    // 10 pt for the header and the body, 8 pt for the footer; the line box is a
    // little more than the size.
    QVERIFY(header.height() > 10 && header.height() < 12);
    QVERIFY(body.height() > 10 && body.height() < 12);
    QVERIFY(footer.height() > 8 && footer.height() < 9.6);
    // The gap between two body lines shows the line height of the 10 pt body font.
    QVERIFY(second.top() - body.top() > 10 && second.top() - body.top() < 12);

    // "Courier New", or its metric twin where it is missing.
    const QString fonts = popplerOutput(QStringLiteral("pdffonts"), { pdf });
    QVERIFY2(fonts.contains(QLatin1String("CourierNew")) || fonts.contains(QLatin1String("LiberationMono")),
        qPrintable(fonts));
}

void tst_PrintCommand::languages_data()
{
    QTest::addColumn<qint16>("langOffset");
    QTest::addColumn<QString>("dateLabel");
    QTest::addColumn<QString>("pageLabel");

    QTest::newRow("English") << OffsetEnglish << "Date: "
                             << "Page: 1";
    QTest::newRow("German") << OffsetGerman << "Datum: "
                            << "Seite: 1";
    QTest::newRow("Spanish") << OffsetSpanish << "Fecha: " << QString::fromUtf8("Página: 1");
    QTest::newRow("Italian") << OffsetItalian << "Data: "
                             << "Pagina: 1";
}

// The language offset in the app state sets the labels of the header's date and the footer's page
// number.
void tst_PrintCommand::languages()
{
    QFETCH(qint16, langOffset);
    QFETCH(QString, dateLabel);
    QFETCH(QString, pageLabel);
    appState().LangOffset = langOffset;
    m_window->textView().setPlainText(QStringLiteral("text"));
    const QString pdf = printToPdf(pressOk());
    const QStringList lines = textLines(pdfPageTexts(pdf).value(0));
    // One body line plus header and footer give three lines with text.
    QVERIFY(lines.size() == 3);
    QVERIFY2(lines[0].contains(dateLabel + today()), qPrintable(lines[0]));
    // The footer is the maker line followed directly by the page label.
    QVERIFY2(lines[2].trimmed() == makerLine() + pageLabel, qPrintable(lines[2]));
}

void tst_PrintCommand::companyDetails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("header"); // a pattern

    QTest::newRow("both") << "Acme Welding"
                          << "Hall 4"
                          << "^\\s*Acme Welding - Hall 4 - Date: ";
    // Empty name and note still print both separators before the date, so only blanks stand
    // between the dashes.
    QTest::newRow("empty: both separators all the same") << ""
                                                         << ""
                                                         << "^\\s*-\\s+-\\s+Date: ";
    QTest::newRow("note only") << ""
                               << "Hall 4"
                               << "^\\s*-\\s+Hall 4 - Date: ";
}

// The company name and note come from settings and open the header, followed by the date; each
// row's pattern is completed with today's date, escaped.
void tst_PrintCommand::companyDetails()
{
    QFETCH(QString, name);
    QFETCH(QString, note);
    QFETCH(QString, header);
    WriteSetting(QStringLiteral("CpyName"), name);
    WriteSetting(QStringLiteral("CpyAdd"), note);
    m_window->textView().setPlainText(QStringLiteral("text"));
    const QString pdf = printToPdf(pressOk());
    // The header is the first line with text on the first page.
    const QString first = textLines(pdfPageTexts(pdf).value(0)).value(0);
    QVERIFY2(
        QRegularExpression(header + QRegularExpression::escape(today())).match(first).hasMatch(), qPrintable(first));
}

void tst_PrintCommand::pdfCannotBeWritten()
{
    m_window->textView().setPlainText(QStringLiteral("text"));
    // The folder does not exist, so the PDF cannot be created.
    const QString path = TestEnvironment::root() + QStringLiteral("/no such dir/out.pdf");
    m_desktop->pdfFileAnswer = path;
    QVERIFY(runPrintCommand(*m_window, pressOk()));
    const QString reason = qt_error_string(ENOENT);
    // The reason is the system's text for ENOENT, appended to the native path after CRLF.
    QCOMPARE(m_desktop->messages, QStringList { ResText(1092).arg(QDir::toNativeSeparators(path) + "\r\n" + reason) });
    // A failed print leaves no partial file behind.
    QVERIFY(!QFile::exists(path));
}

ORLO_TEST_MAIN(tst_PrintCommand)
#include "tst_printcommand.moc"
