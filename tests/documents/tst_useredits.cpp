// The user's work in the main window: edits count as unsaved data, files that
// cannot be protocols are asked about before they replace anything, and a
// protocol file dropped on the window opens. Everything goes through the
// shown window, with real keys on the focused widget.
#include "app/frmmain.h"
#include "base/appstate.h"
#include "common/fakedesktop.h"
#include "common/modalwindow.h"
#include "common/testenv.h"
#include "common/testfiles.h"
#include "documents/cp1252.h"
#include "documents/documentcommands.h"
#include "documents/documentsnapshot.h"
#include "documents/protocolformat.h"
#include "documents/protocolview.h"
#include "documents/workingfile.h"
#include "i18n/stringtable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {
// Answers each message box with the next queued button (Cancel when none is
// queued), recording its text.
class Boxes : public QObject
{
public:
    // The text of each box answered, in order, so a test can check which questions came and how
    // many.
    QStringList texts;
    // Consumed in the order boxes appear, one per box, so a test queues them in the order it
    // expects the questions.
    QList<QMessageBox::StandardButton> answers;
    // Lets a test check that no question was asked while an override cursor was set.
    int underBusyCursor = 0; // questions asked while the wait cursor showed

    // Arms the handler for the first box as soon as the object exists, so a box opened by the next
    // action is answered.
    Boxes() { answerNextBox(); }

private:
    // Each answer arms the handler again, so every box in a test is answered, not only the first.
    void answerNextBox()
    {
        answerNextWindow<QMessageBox>(
            [this](QMessageBox &box) {
                texts << box.text();
                underBusyCursor += QGuiApplication::overrideCursor() ? 1 : 0;
                box.button(answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst())->click();
                answerNextBox();
            },
            nullptr, this, -1);
    }
};

// Answers the file dialogs with the queued paths; none left cancels.
struct Dialogs : FakeDesktop
{
    // Paths returned to the file dialogs in order; an empty string is returned once none are left.
    QStringList answers;
    // Counts every file dialog asked, whether or not a path was left for it.
    int shown = 0;
    Dialogs()
    {
        // Every file choice made through the fake desktop goes through this function while the
        // object lives.
        answerFile = [this](const FileChoice &) {
            ++shown;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }
};

// Keys are sent to the widget with focus, as a user's keys would be.
QWidget *focused()
{
    return QApplication::focusWidget();
}

// Sends the enter, move and drop events in the order a real drag delivers them, each as a copy
// with the left button at one point; the caller keeps the mime data.
void dropOn(QWidget *target, QMimeData *data, QPoint at = QPoint(2, 2))
{
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// A protocol written with another key of codes 32 to 126, as an older program
// would have written it.
QByteArray legacyStyle(const QList<QByteArray> &lines)
{
    // The key is indexed with (i + 1) modulo 42, so a line's first byte uses the key's second
    // character, and the key repeats along long lines.
    const QByteArray key = "Kx7!pQ_r2Zm#9TvB(eL%0aW}sN+4jH^cY8uDf=GqR$";
    QByteArray file;
    for (const QByteArray &line : lines) {
        QByteArray stored = line;
        // Lines holding a form feed are stored as they are, so page breaks keep their plain byte.
        if (!line.contains('\f')) {
            // Each byte is moved down by 32, XORed with its key character and moved back up by 32,
            // keeping only the low eight bits.
            for (qsizetype i = 0; i < line.size(); ++i)
                stored[i] = char(((key[(i + 1) % 42] ^ (uchar(line[i]) - 32)) + 32) & 0xFF);
        }
        // Every line, the last included, ends with CR LF.
        file += stored + "\r\n";
    }
    return file;
}

QByteArray picture()
{
    // A 24 by 24 gradient saved as PNG, so the bytes are a real picture file rather than a
    // protocol.
    QImage image(24, 24, QImage::Format_RGB32);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            image.setPixel(x, y, qRgb(x * 10, y * 10, (x * y) % 256));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

QByteArray damaged()
{
    // A protocol the program itself would write, so any doubt about it comes only from the
    // overwritten bytes.
    QByteArray bytes = ProtocolFormat::encode("Weld report 12\r\nSeam 1: 4.2 kA ok\r\nSeam 2: 4.3 kA ok\r\n").bytes;
    // The length 6 is passed because the replacement holds a zero byte, which would end a plain C
    // string early.
    bytes.replace(20, 6, "\xB3\xA7\x00\xBE\x91\xAD", 6); // a block overwritten
    return bytes;
}
} // namespace

class tst_UserEdits : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyKindOfEditIsUnsaved_data();
    void everyKindOfEditIsUnsaved();
    void editAfterOpenThenClose_data();
    void editAfterOpenThenClose();
    void typedTextInAnEmptyViewSaves();
    void loadingAndEmptyingAreNoEdits();
    void openCheck_data();
    void openCheck();
    void plainTextFileOpensAsText_data();
    void plainTextFileOpensAsText();
    void droppedProtocolFileOpens();

private:
    // Paths inside this test's own temporary folder; native gives the form with the platform's
    // separators, as compared below.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString native(const QString &name) const { return QDir::toNativeSeparators(path(name)); }
    // A protocol opened through File > Open, the view focused.
    void openProtocol(const QString &name, const QByteArray &plain);
    // Looks the menu action up by its object name and triggers it as a menu click would.
    void trigger(const char *action) { m_window->findChild<QAction *>(action)->trigger(); }

    // A fresh temporary folder per test, removed when the pointer is reset or replaced.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<frmMain> m_window;
};

void tst_UserEdits::init()
{
    // Each test starts from reset application state, without a working file, and with a new shown
    // window whose text view has focus.
    resetAppState();
    // A working file left by an earlier test would change what the snapshot and content checks
    // compare.
    QFile::remove(WorkingFile());
    m_dir = std::make_unique<QTemporaryDir>();
    m_window = std::make_unique<frmMain>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    m_window->textView().setFocus();
    // Focus arrives through the event loop, so QTRY_COMPARE waits for it instead of checking once.
    QTRY_COMPARE(focused(), &m_window->textView());
}

void tst_UserEdits::cleanup()
{
    // The unsaved flag is cleared before the window is destroyed, so destroying it meets no
    // unsaved data.
    appState().DataUnsaved = FlagFalse;
    m_window.reset();
}

void tst_UserEdits::openProtocol(const QString &name, const QByteArray &plain)
{
    // Writes the encoded protocol, and the Dialogs object answers the Open dialog with its path
    // until the function returns.
    put(path(name), ProtocolFormat::encode(plain).bytes);
    Dialogs dialogs;
    dialogs.answers << path(name);
    trigger("mnuFileOpen");
    // A file just opened counts as saved.
    QCOMPARE(appState().DataUnsaved, FlagFalse);
    // Focus is set back on the view, since the tests send their keys to the focused widget.
    m_window->textView().setFocus();
    QTRY_COMPARE(focused(), &m_window->textView());
}

void tst_UserEdits::everyKindOfEditIsUnsaved_data()
{
    using Edit = std::function<void(tst_UserEdits &)>;
    // prepare runs before the state counts as saved, edit after, and text is the view's whole text
    // once edit has run.
    QTest::addColumn<Edit>("prepare"); // runs before the state counts as saved
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("text");
    const Edit nothing = [](tst_UserEdits &) {};
    // After opening, the cursor is at the start, so the typed "x" comes before "Seam 1".
    QTest::newRow("typing") << nothing << Edit([](tst_UserEdits &) { QTest::keyClicks(focused(), "x"); })
                            << "xSeam 1\r\n";
    QTest::newRow("paste") << nothing << Edit([](tst_UserEdits &) {
        QGuiApplication::clipboard()->setText("OK ");
        QTest::keySequence(focused(), QKeySequence::Paste);
    }) << "OK Seam 1\r\n";
    // Cutting everything leaves an empty view that still counts as unsaved data, not as no data.
    QTest::newRow("cut") << nothing << Edit([](tst_UserEdits &) {
        QTest::keySequence(focused(), QKeySequence::SelectAll);
        QTest::keySequence(focused(), QKeySequence::Cut);
    }) << "";
    // prepare types "y" and the save clears the flag; the undo that removes "y" must set it again.
    QTest::newRow("undo") << Edit([](tst_UserEdits &) { QTest::keyClicks(focused(), "y"); })
                          << Edit([](tst_UserEdits &) { QTest::keySequence(focused(), QKeySequence::Undo); })
                          << "Seam 1\r\n";
    // prepare types "z" and undoes it; after the save, the redo brings "z" back as a new edit.
    QTest::newRow("redo") << Edit([](tst_UserEdits &) {
        QTest::keyClicks(focused(), "z");
        QTest::keySequence(focused(), QKeySequence::Undo);
    }) << Edit([](tst_UserEdits &) { QTest::keySequence(focused(), QKeySequence::Redo); })
                          << "zSeam 1\r\n";
    QTest::newRow("dropped text") << nothing << Edit([](tst_UserEdits &t) {
        // Allocated and freed by hand around the drop, since dropOn does not take the mime data
        // over.
        auto *data = new QMimeData;
        data->setText("dropped ");
        // The drop point (2, 2) is near the start of the first line, so the dropped text lands
        // before "Seam 1".
        t.m_window->textView().moveCursor(QTextCursor::Start);
        dropOn(t.m_window->textView().viewport(), data);
        delete data;
    }) << "dropped Seam 1\r\n";
}

void tst_UserEdits::everyKindOfEditIsUnsaved()
{
    QFETCH(std::function<void(tst_UserEdits &)>, prepare);
    QFETCH(std::function<void(tst_UserEdits &)>, edit);
    openProtocol("in.qvl", "Seam 1\r\n");
    prepare(*this);
    // Only prepare steps that leave unsaved data need the save; otherwise the flag is already
    // clear from opening.
    if (appState().DataUnsaved == FlagTrue) {
        Dialogs dialogs; // saved, so that the edit below has to set the flag again
        dialogs.answers << path("saved.qvl");
        trigger("mnuFileSave");
        QCOMPARE(appState().DataUnsaved, FlagFalse);
        QCOMPARE(m_window->documentPanelShown(), native("saved.qvl"));
        m_window->textView().setFocus();
    }
    // The panel's file name before the edit, compared with the name after it.
    const QString file = m_window->documentPanel();
    edit(*this);
    QTEST(m_window->textView().wholeText(), "text");
    QCOMPARE(appState().DataUnsaved, FlagTrue);
    QCOMPARE(appState().NoData, FlagFalse);
    // The file's name stays in sight, marked as not saved.
    QCOMPARE(m_window->documentPanel(), file);
    // The shown panel puts the unchanged name into string 1120.
    QCOMPARE(m_window->documentPanelShown(), ResText(1120).arg(file));
}

void tst_UserEdits::editAfterOpenThenClose_data()
{
    // Stored as int and turned back into a StandardButton when queued.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("viewAfter");
    QTest::addColumn<bool>("saved");
    QTest::newRow("yes saves, then empties") << int(QMessageBox::Yes) << "" << true;
    QTest::newRow("no empties without saving") << int(QMessageBox::No) << "" << false;
    QTest::newRow("cancel keeps the edit") << int(QMessageBox::Cancel) << "Seam 1 corrected\r\n" << false;
}

void tst_UserEdits::editAfterOpenThenClose()
{
    QFETCH(int, answer);
    QFETCH(bool, saved);
    openProtocol("in.qvl", "Seam 1\r\n");
    // The file opened must keep its bytes whatever the answer, Yes included.
    const QByteArray original = contentOf(path("in.qvl"));
    // End then typing appends to the only line, before its CR LF.
    QTest::keyClick(focused(), Qt::Key_End);
    QTest::keyClicks(focused(), " corrected");

    Boxes boxes;
    boxes.answers << QMessageBox::StandardButton(answer);
    // Yes saves through the file dialog, which this answers with corrected.qvl; No and Cancel
    // leave the queued path unused.
    Dialogs dialogs;
    dialogs.answers << path("corrected.qvl");
    trigger("mnuFileClose");
    // Closing with an edit asks exactly one question, string 1070, whatever the answer.
    QCOMPARE(boxes.texts, QStringList { ResText(1070) });
    QTEST(m_window->textView().wholeText(), "viewAfter");
    QCOMPARE(QFile::exists(path("corrected.qvl")), saved);
    if (saved)
        QCOMPARE(contentOf(path("corrected.qvl")), ProtocolFormat::encode("Seam 1 corrected\r\n").bytes);
    QCOMPARE(contentOf(path("in.qvl")), original);
    // Cancel keeps the edit and the unsaved flag; Yes and No both leave it cleared.
    QCOMPARE(appState().DataUnsaved, answer == QMessageBox::Cancel ? FlagTrue : FlagFalse);
}

void tst_UserEdits::typedTextInAnEmptyViewSaves()
{
    // A new window starts with no data.
    QCOMPARE(appState().NoData, FlagTrue);
    QTest::keyClicks(focused(), "Naht 1");
    QTest::keyClick(focused(), Qt::Key_Return);
    // The degree sign is typed from UTF-8 and saved below as the Windows-1252 byte 0xB0.
    QTest::keyClicks(focused(), QString::fromUtf8("Naht 2\t40 °C"));
    QCOMPARE(appState().NoData, FlagFalse);
    QCOMPARE(appState().DataUnsaved, FlagTrue);
    QCOMPARE(m_window->documentPanelShown(), ResText(1076));

    Dialogs dialogs;
    dialogs.answers << path("typed.qvl");
    trigger("mnuFileSave");
    // A typed text has no file name yet, so Save asks for one exactly once.
    QCOMPARE(dialogs.shown, 1);
    // Return is saved as CR LF; the literal is split because "C" is a hex digit and "\xB0C" would
    // be read as one escape.
    const QByteArray plain = "Naht 1\r\nNaht 2\t40 \xB0"
                             "C";
    QCOMPARE(contentOf(path("typed.qvl")), ProtocolFormat::encode(plain).bytes);
    QCOMPARE(appState().DataUnsaved, FlagFalse);
    QCOMPARE(m_window->documentPanelShown(), native("typed.qvl"));
    // What the program saved opens again without a question.
    Boxes boxes;
    // Opens the saved file without a dialog; any question would be answered and recorded by boxes.
    OpenFileCommand(*m_window, path("typed.qvl"));
    QVERIFY(boxes.texts.isEmpty());
}

void tst_UserEdits::loadingAndEmptyingAreNoEdits()
{
    // Includes a form feed line, a page break, to check that loading it is no edit either.
    openProtocol("in.qvl", "Seam 1\r\n\f\r\nSeam 2\r\n");
    QCOMPARE(appState().NoData, FlagFalse);
    QCOMPARE(m_window->documentPanelShown(), native("in.qvl"));

    // With nothing unsaved, neither Close nor Exit may ask; any box would land in texts.
    Boxes boxes;
    trigger("mnuFileClose");
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(appState().DataUnsaved, FlagFalse);
    QCOMPARE(appState().NoData, FlagTrue);
    // After closing, the panel shows string 1077 instead of a file name.
    QCOMPARE(m_window->documentPanelShown(), ResText(1077));
    trigger("mnuFileExit"); // nothing to ask about
    QVERIFY(boxes.texts.isEmpty());
    // Exit with nothing to ask about hides the window.
    QVERIFY(!m_window->isVisible());
}

void tst_UserEdits::openCheck_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("asks");
    // A real PNG saved under the protocol extension must be asked about before opening.
    QTest::newRow("a picture") << picture() << true;
    QTest::newRow("a damaged protocol") << damaged() << true;
    // Covers Windows-1252 letters and signs, a no-break space byte and form feeds; the literal is
    // split wherever a following letter is a hex digit.
    QTest::newRow("a protocol the program saved")
        << ProtocolFormat::encode(QByteArray("Pr\xFC"
                                             "fung\t40 \xB5m, 20 \xB0"
                                             "C \xB1 2 \xB2 \xB3 \xA0!\r\n\f\r\np2 \f x\r\n"))
               .bytes
        << false;
    // Includes an empty line and a lone form feed line, which legacyStyle stores unchanged.
    QTest::newRow("legacy-style protocol")
        << legacyStyle({ "", "WELD PROTOCOL 0815", "\f", "Seam 1  4.2 kA ok" }) << false;
    // An empty file opens without a question.
    QTest::newRow("an empty file") << QByteArray() << false;
}

void tst_UserEdits::openCheck()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, asks);
    // Only the empty-file row is allowed to hold no bytes.
    if (QTest::currentDataTag() != QStringLiteral("an empty file"))
        QVERIFY(!bytes.isEmpty()); // the fixture itself could be stored
    put(path("file.qvl"), bytes);
    // A protocol is open and the working file holds known bytes, so a No can be checked to change
    // neither.
    openProtocol("before.qvl", "what was there\r\n");
    put(WorkingFile(), "working file before");
    const DocumentSnapshot before = documentSnapshot(*m_window);

    Boxes boxes;
    // The first Open is answered No and the second Yes, each dialog with the same path; rows that
    // do not ask leave the second dialog path and both answers unused.
    boxes.answers << QMessageBox::No << QMessageBox::Yes;
    Dialogs dialogs;
    dialogs.answers << path("file.qvl") << path("file.qvl");
    trigger("mnuFileOpen");
    const QString question = ResText(1121).arg(native("file.qvl"));
    // When the file is accepted without a question, it becomes the current file at once and the
    // row ends.
    if (!asks) {
        QVERIFY(boxes.texts.isEmpty());
        QCOMPARE(appState().CurrentFile, native("file.qvl"));
        return;
    }
    // No: everything stays as it was.
    QCOMPARE(boxes.texts, QStringList { question });
    // After No, the window's whole state equals the snapshot taken before.
    QVERIFY(documentSnapshot(*m_window) == before);
    QCOMPARE(contentOf(WorkingFile()), QByteArray("working file before"));
    // Yes: the file is opened all the same.
    trigger("mnuFileOpen");
    QCOMPARE(boxes.texts, (QStringList { question, question }));
    QCOMPARE(appState().CurrentFile, native("file.qvl"));
    // After Yes, the working file holds the decoded bytes of the opened file.
    QCOMPARE(contentOf(WorkingFile()), ProtocolFormat::decode(bytes));
    // The question came before any wait cursor was shown, and no override cursor is left behind.
    QCOMPARE(boxes.underBusyCursor, 0);
    QVERIFY(!QGuiApplication::overrideCursor());
}

// The three ways a file reaches the window; the metatype lets a row carry the route.
enum class Route { Open, Drop, CommandLine };
Q_DECLARE_METATYPE(Route)

// A text file, such as the companion's decode of a protocol, does not open
// as the garbage that decoding makes of it: the program asks, and Yes puts the
// file's own text in the view as unsaved text without a file name. Open, a
// drop and the command line ask alike; the question about pictures and
// damaged files stays for them (openCheck).
void tst_UserEdits::plainTextFileOpensAsText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // what the view shows after Yes
    QTest::addColumn<Route>("route");
    // Written to LangOffset before anything opens, so the questions come in that language; the
    // rows use English, German, Italian and Spanish.
    QTest::addColumn<int>("offset");

    // The companion's decode gives the protocol's plain text (Windows-1252, CR LF).
    const QString protocol = QStringLiteral("WELD PROTOCOL           Controller QS-400\r\n"
                                            "Date 13.12.2026   14:05:33   Operator: J. Müller\r\n"
                                            "  1  08:12:04  212 A    24,1 V   1,82 s   9,3 kJ  i.O.\r\n"
                                            "\f\r\n"
                                            "Vorwärmen auf 150 °C, Schichtdicke 80 µm.\r\n");
    // Encoding then decoding must give the Windows-1252 bytes back, as the next line checks, so
    // the row's file holds exactly what a decoded protocol holds.
    const QByteArray decoded = ProtocolFormat::decode(ProtocolFormat::encode(toCp1252(protocol).bytes).bytes);
    QCOMPARE(decoded, toCp1252(protocol).bytes);
    QTest::newRow("decoded protocol, Open") << decoded << protocol << Route::Open << int(OffsetEnglish);
    QTest::newRow("decoded protocol, dropped, German") << decoded << protocol << Route::Drop << int(OffsetGerman);
    QTest::newRow("decoded protocol, command line") << decoded << protocol << Route::CommandLine << int(OffsetItalian);
    // Plain ASCII decodes into no control character: this one used to open
    // as garbage without any question.
    QFile sample(qEnvironmentVariable("ORLO_SOURCE_DIR") + "/tools/simulator/sample-protocol.txt");
    QVERIFY(sample.open(QIODevice::ReadOnly));
    // Protocol lines end with CR LF, so line feeds are widened before encoding.
    const QByteArray ascii = sample.readAll().replace("\n", "\r\n");
    // Checks that the plain ASCII sample itself does not look foreign.
    QVERIFY(!ProtocolFormat::looksForeign(ascii));
    QTest::newRow("decoded ASCII protocol") << ProtocolFormat::decode(ProtocolFormat::encode(ascii).bytes)
                                            << QString::fromLatin1(ascii) << Route::Open << int(OffsetEnglish);
    // A file with bare line feeds is shown with CR LF line ends.
    QTest::newRow("line feeds") << QByteArray("Weld report\nSeam 1: ok\nSeam 2: ok\n")
                                << "Weld report\r\nSeam 1: ok\r\nSeam 2: ok\r\n"
                                << Route::Open << int(OffsetEnglish);
    // A UTF-8 file is shown as its own characters, not as single bytes.
    QTest::newRow("UTF-8, dropped") << QStringLiteral("Schweißnaht „gut“ – 12 µm\nNaht 2: 4,2 kA\n").toUtf8()
                                    << "Schweißnaht „gut“ – 12 µm\r\nNaht 2: 4,2 kA\r\n"
                                    << Route::Drop << int(OffsetSpanish);
}

void tst_UserEdits::plainTextFileOpensAsText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(Route, route);
    QFETCH(int, offset);
    appState().LangOffset = qint16(offset);
    put(path("protocol.txt"), bytes);
    openProtocol("before.qvl", "what was there\r\n");
    put(WorkingFile(), "working file before");
    const DocumentSnapshot before = documentSnapshot(*m_window);
    // Each call builds new Dialogs and mime data; the dialog's queued path is used only on the
    // Open route.
    const auto openTheFile = [&] {
        Dialogs dialogs;
        dialogs.answers << path("protocol.txt");
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(path("protocol.txt")) });
        switch (route) {
        case Route::Open:
            trigger("mnuFileOpen");
            break;
        case Route::Drop:
            dropOn(m_window->textView().viewport(), &data);
            break;
        case Route::CommandLine:
            OpenFileCommand(*m_window, path("protocol.txt"));
            break;
        }
    };

    // No: everything stays as it was.
    Boxes boxes;
    boxes.answers << QMessageBox::No;
    openTheFile();
    // QTRY_COMPARE waits, so a question that comes after the call returns is still seen.
    QTRY_COMPARE(boxes.texts, QStringList { ResText(1190) });
    QVERIFY(documentSnapshot(*m_window) == before);
    QCOMPARE(contentOf(WorkingFile()), QByteArray("working file before"));

    // Yes: the file's own text, unsaved, with no file name.
    boxes.answers << QMessageBox::Yes;
    openTheFile();
    QTRY_COMPARE(boxes.texts, (QStringList { ResText(1190), ResText(1190) }));
    QTRY_COMPARE(m_window->textView().wholeText(), text);
    QCOMPARE(appState().DataUnsaved, FlagTrue);
    QCOMPARE(appState().NoData, FlagFalse);
    QCOMPARE(appState().CurrentFile, QString());
    // The working folder becomes the text file's folder, in native form with a trailing separator,
    // so Save asks in that folder.
    QCOMPARE(appState().WorkDir, QDir::toNativeSeparators(m_dir->path() + "/"));
    QCOMPARE(m_window->documentPanelShown(), ResText(1076));
    QCOMPARE(boxes.underBusyCursor, 0);
    // Accepting the text leaves the text file's own bytes unchanged.
    QCOMPARE(contentOf(path("protocol.txt")), bytes);

    // Save asks for a name, in the text's folder, and writes a protocol file.
    Dialogs dialogs;
    dialogs.answers << path("protocol.qvl");
    trigger("mnuFileSave");
    QCOMPARE(dialogs.shown, 1);
    // The saved protocol decodes to the Windows-1252 form of the text that was shown.
    QCOMPARE(ProtocolFormat::decode(contentOf(path("protocol.qvl"))), toCp1252(text).bytes);
    QCOMPARE(appState().CurrentFile, native("protocol.qvl"));
    QCOMPARE(appState().DataUnsaved, FlagFalse);
    // Saving asks no further question.
    QCOMPARE(boxes.texts.size(), 2);
}

void tst_UserEdits::droppedProtocolFileOpens()
{
    put(path("dropped.qvl"), ProtocolFormat::encode("Dropped protocol\r\n").bytes);
    put(path("picture.qvl"), picture());
    // The typed text is unsaved, so the drop first asks about it.
    QTest::keyClicks(focused(), "typed, unsaved");

    Boxes boxes;
    // The first No declines saving the typed text; the second declines opening the picture.
    boxes.answers << QMessageBox::No << QMessageBox::No;
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(path("dropped.qvl")) });
    dropOn(m_window->textView().viewport(), &data);
    // The question about the unsaved text comes, then the file opens.
    QTRY_COMPARE(m_window->textView().wholeText(), QStringLiteral("Dropped protocol\r\n"));
    QCOMPARE(boxes.texts, QStringList { ResText(1070) });
    QCOMPARE(m_window->documentPanelShown(), native("dropped.qvl"));
    // The dropped file opens as saved, replacing the typed text that was not kept.
    QCOMPARE(appState().DataUnsaved, FlagFalse);

    // A dropped file that cannot be a protocol is asked about like an opened one.
    data.setUrls({ QUrl::fromLocalFile(path("picture.qvl")) });
    dropOn(m_window->textView().viewport(), &data);
    QTRY_COMPARE(boxes.texts.size(), 2);
    QCOMPARE(boxes.texts.last(), ResText(1121).arg(native("picture.qvl")));
    // After No, the view keeps the protocol dropped before.
    QCOMPARE(m_window->textView().wholeText(), QStringLiteral("Dropped protocol\r\n"));
}

// The .moc include below is needed because tst_UserEdits declares Q_OBJECT inside this .cpp file.
ORLO_TEST_MAIN(tst_UserEdits)
#include "tst_useredits.moc"
