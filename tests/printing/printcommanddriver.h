#pragma once
// Drives the Print command offscreen: a desktop whose file dialog and message
// boxes answer from the test, a hand on the print options dialog while it is
// open, and readers for the PDF that comes out.
#include "common/fakedesktop.h"
#include "common/modalwindow.h"
#include "printing/dataprint.h"
#include "printing/printcommand.h"
#include "printing/printingsurface.h"
#include "printing/qprintersurface.h"

#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>

// The printers and the PDF file's dialog as the test sets them; the messages
// are recorded and confirmed.
class TestDesktop : public FakeDesktop
{
public:
    // The surface the command gets; a real one unless a test sets its own.
    std::shared_ptr<PrintingSurface> surface;
    QString pdfFileAnswer;
    int pdfFileAsked = 0;
    QStringList messages;

    TestDesktop()
    {
        answerSurface = [this]() -> std::shared_ptr<PrintingSurface> {
            return surface ? surface : std::make_shared<QPrinterSurface>();
        };
        answerFile = [this](const FileChoice &) {
            ++pdfFileAsked;
            return pdfFileAnswer;
        };
        answerBox = [this](const Box &box) -> std::optional<QMessageBox::StandardButton> {
            messages << box.text;
            return QMessageBox::Ok;
        };
    }
};

// What the test does in the dialog; it ends by pressing a button.
using DialogHand = std::function<void(DataPrint &)>;

// Runs the command; hand acts in its dialog. False when no dialog opened.
template <typename Window> bool runPrintCommand(Window &window, const DialogHand &hand)
{
    bool opened = false;
    QObject watch; // the answer goes with the command
    answerNextWindow<DataPrint>(
        [&](DataPrint &dialog) {
            opened = true;
            hand(dialog);
        },
        nullptr, &watch, -1);
    PrintCommand(window);
    QCoreApplication::processEvents();
    return opened;
}

// Hands for the usual cases.
inline DialogHand choose(const QString &printer, bool selection = false)
{
    return [printer, selection](DataPrint &dialog) {
        auto *combo = dialog.findChild<QComboBox *>("Combo1");
        combo->setCurrentIndex(combo->findText(printer));
        dialog.findChild<QRadioButton *>(selection ? "OptSel" : "OptAll")->setChecked(true);
        dialog.findChild<QPushButton *>("OKButton")->click();
    };
}

inline DialogHand pressOk()
{
    return [](DataPrint &dialog) { dialog.findChild<QPushButton *>("OKButton")->click(); };
}

inline DialogHand pressCancel()
{
    return [](DataPrint &dialog) { dialog.findChild<QPushButton *>("CancelButton")->click(); };
}

// Output of a poppler tool; empty when it did not run.
// The PDFs are read back with poppler's tools (poppler-utils on Linux, where
// they must be there). A Windows without them on its path skips the checks
// that read a PDF back; the Linux run makes them.
#ifdef Q_OS_WIN
#define ORLO_SKIP_WITHOUT_POPPLER()                                                                                    \
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())                                        \
    QSKIP("poppler's pdftotext and pdfinfo are not on this Windows' path")
#else
#define ORLO_SKIP_WITHOUT_POPPLER()                                                                                    \
    do {                                                                                                               \
    } while (false)
#endif

inline QString popplerOutput(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int pdfPageCount(const QString &pdf)
{
    const QString info = popplerOutput(QStringLiteral("pdfinfo"), { pdf });
    for (const QString &line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// The text of each page, laid out as printed.
inline QStringList pdfPageTexts(const QString &pdf)
{
    QStringList pages = popplerOutput(QStringLiteral("pdftotext"), { "-layout", pdf, "-" }).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}
