// Save against targets that refuse it: a read-only protocol file or
// directory, a disk that fills up, and a FIFO that nobody reads. The user reads why, in German here,
// and the old protocol, the text and the document state stay as they were.
#include "app/frmmain.h"
#include "base/appstate.h"
#include "common/fakedesktop.h"
#include "common/messageboxes.h"
#include "common/specialfiles.h"
#include "common/testenv.h"
#include "documents/documentcommands.h"
#include "documents/documentsnapshot.h"
#include "documents/documentstate.h"
#include "documents/protocolformat.h"
#include "documents/protocolview.h"
#include "documents/workingfile.h"
#include "faults/filesizelimit.h"
#include "faults/readonlyguard.h"
#include "i18n/stringtable.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
const QString CannotSave = QStringLiteral("Die Datei kann nicht gespeichert werden:\r\n%1");
const QString CannotWriteWorkingFile = QStringLiteral("Die Arbeitsdatei kann nicht geschrieben werden:\r\n%1");
const QByteArray OldProtocol = ProtocolFormat::encode("Naht 1: 350 \xb0"
                                                      "C\r\n\f\r\nNaht 2: 12 \xb5m\r\n")
                                   .bytes;

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A downloaded protocol of about `size` bytes; the last line has no line end,
// so its protocol file is two bytes longer than its working file.
QString protocolText(qsizetype size)
{
    QString text;
    for (int line = 1; text.size() < size; ++line)
        text += QStringLiteral("Naht %1: 350 °C, 12 µm, Druck 4,2 bar\n").arg(line);
    text.chop(1);
    return text;
}

// The Save dialog answers with one path.
struct SaveDialogAnswer : FakeDesktop
{
    explicit SaveDialogAnswer(const QString &path)
    {
        answerFile = [path](const FileChoice &) { return path; };
    }
};

// Becomes a FIFO's reader only after a while, unless dismissed first: a Save
// that waits for a reader then ends, and its test fails instead of hanging.
class LateReader
{
public:
    LateReader(const QString &fifo, std::chrono::seconds delay)
        : m_thread([this, name = fifo.toLocal8Bit(), delay] {
            std::unique_lock lock(m_mutex);
            if (!m_woken.wait_for(lock, delay, [this] { return m_dismissed; }))
                m_descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        })
    {
    }
    ~LateReader()
    {
        {
            std::lock_guard lock(m_mutex);
            m_dismissed = true;
        }
        m_woken.notify_all();
        m_thread.join();
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_woken;
    bool m_dismissed = false;
    int m_descriptor = -1;
    std::thread m_thread;
};
} // namespace

class tst_SaveFaults : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readOnlyTargets_data();
    void readOnlyTargets();
    void fullDisk_data();
    void fullDisk();
    void fifoWithoutReader();

private:
    DocumentSnapshot state() const;
    // Text as after a download, saved earlier as `/earlier/file.qvl`.
    void downloaded(const QString &text);
    // Saves to `target`, expecting the one message `message` with the
    // system's reason below it, and nothing changed.
    void saveFails(const QString &target, const QString &message, QString *reason = nullptr);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_old; // an earlier protocol, in the directory saved into
    std::unique_ptr<frmMain> m_window;
};

void tst_SaveFaults::init()
{
    resetAppState();
    appState().LangOffset = OffsetGerman;
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_old = m_dir->filePath(QStringLiteral("alt.qvl"));
    QFile old(m_old);
    QVERIFY(old.open(QIODevice::WriteOnly));
    QCOMPARE(old.write(OldProtocol), OldProtocol.size());
    QFile::remove(WorkingFile());
    m_window = std::make_unique<frmMain>();
}

void tst_SaveFaults::cleanup()
{
    appState().DataUnsaved = FlagFalse; // no question when the window goes
    m_window.reset();
    m_dir.reset();
}

DocumentSnapshot tst_SaveFaults::state() const
{
    return documentSnapshot(*m_window);
}

void tst_SaveFaults::downloaded(const QString &text)
{
    m_window->textView().setPlainText(text);
    // A protocol opened from a file, then changed.
    m_window->document().loadedFromFile(QStringLiteral("/earlier/file.qvl"));
    m_window->document().edited(true);
}

void tst_SaveFaults::saveFails(const QString &target, const QString &message, QString *reason)
{
    const DocumentSnapshot before = state();
    SaveDialogAnswer dialog(target);
    MessageBoxes boxes;

    QVERIFY(!SaveCommand(*m_window));

    QCOMPARE(boxes.titles, QStringList { QStringLiteral("Achtung!") });
    const QString shown = boxes.texts.value(0);
    QVERIFY2(shown.startsWith(message + QStringLiteral("\r\n")), qPrintable(shown));
    const QString why = shown.mid(message.size() + 2);
    QVERIFY2(!why.isEmpty() && why != QStringLiteral("Unknown error"), qPrintable(shown));
    if (reason)
        *reason = why;
    QVERIFY(state() == before);
    QCOMPARE(contentOf(m_old), OldProtocol);
}

void tst_SaveFaults::readOnlyTargets_data()
{
    QTest::addColumn<QString>("locked"); // made read-only
    QTest::addColumn<QString>("target"); // saved to
    QTest::newRow("read-only protocol file") << "alt.qvl"
                                             << "alt.qvl";
    QTest::newRow("protocol file in a read-only directory") << "."
                                                            << "alt.qvl";
    QTest::newRow("new file in a read-only directory") << "."
                                                       << "neu.qvl";
}

void tst_SaveFaults::readOnlyTargets()
{
    QFETCH(QString, locked);
    QFETCH(QString, target);
    const QString path = m_dir->filePath(target);
    downloaded(protocolText(1000));
    {
        ReadOnlyGuard guard(QDir(m_dir->path()).absoluteFilePath(locked));
        if (!guard.failure().isEmpty())
            QSKIP(qPrintable(guard.failure()));
        saveFails(path, CannotSave.arg(native(path)));
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("alt.qvl") });
}

void tst_SaveFaults::fullDisk_data()
{
    QTest::addColumn<int>("size"); // of the protocol
    QTest::addColumn<bool>("protocolFileReachesTheLimit"); // else the working file, written first
    // A small protocol is written in one piece when the file is closed.
    QTest::newRow("working file reaches the limit") << 64 * 1024 << false;
    QTest::newRow("small protocol, working file reaches the limit") << 2000 << false;
    QTest::newRow("protocol file reaches the limit") << 64 * 1024 << true;
    QTest::newRow("small protocol, protocol file reaches the limit") << 2000 << true;
}

void tst_SaveFaults::fullDisk()
{
    QFETCH(int, size);
    QFETCH(bool, protocolFileReachesTheLimit);
    downloaded(protocolText(size));
    const qsizetype plainSize = m_window->textView().contentBytes().size();
    QVERIFY(plainSize > 4 * OldProtocol.size());
    // The protocol file is two bytes longer than the working file, which
    // just fits then.
    const qint64 limit = protocolFileReachesTheLimit ? plainSize + 1 : plainSize / 2;
    QString reason;
    const QString message = protocolFileReachesTheLimit ? CannotSave.arg(native(m_old))
                                                        : CannotWriteWorkingFile.arg(native(WorkingFile()));
    {
        FileSizeLimit full(limit);
        QVERIFY(full.isActive());
        saveFails(m_old, message, &reason);
    }
    QCOMPARE(reason, qt_error_string(EFBIG));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("alt.qvl") });
}

// File > Save into a FIFO that nobody reads: the program does not wait for
// a reader (it would hang, and every later start would hand its file to the
// hung copy); it says why, and the text, the document state and the FIFO
// stay as they were.
void tst_SaveFaults::fifoWithoutReader()
{
    const QString fifo = m_dir->filePath(QStringLiteral("pipe.qvl"));
    QVERIFY(makeFifo(fifo));
    downloaded(protocolText(1000));
    const QString text = m_window->textView().wholeText();
    const DocumentSnapshot before = state();
    SaveDialogAnswer dialog(fifo);
    MessageBoxes boxes;
    {
        LateReader rescue(fifo, std::chrono::seconds(5));
        m_window->findChild<QAction *>(QStringLiteral("mnuFileSave"))->trigger();
    }
    QCOMPARE(
        boxes.texts, QStringList { CannotSave.arg(native(fifo)) + QStringLiteral("\r\n") + qt_error_string(ENXIO) });
    QVERIFY(state() == before);
    QCOMPARE(m_window->textView().wholeText(), text);
    QCOMPARE(fileTypeOf(fifo), mode_t(S_IFIFO));
}

ORLO_TEST_MAIN(tst_SaveFaults)
#include "tst_savefaults.moc"
