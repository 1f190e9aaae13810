#pragma once
// Drives the Print command offscreen: a desktop whose file dialog and message
// boxes answer from the test, a hand on the print options dialog while it is
// open, and readers for the PDF that comes out.
#include "printing/dataprint.h"
#include "printing/printcommand.h"
#include "printing/printingsurface.h"
#include "printing/qprintersurface.h"

#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>

class TestDesktop : public PrintDesktop
{
public:
    // The surface the command gets; a real one unless a test sets its own.
    std::shared_ptr<PrintingSurface> surface;
    QString pdfFileAnswer;
    int pdfFileAsked = 0;
    QStringList messages;

    std::shared_ptr<PrintingSurface> makeSurface() override
    {
        return surface ? surface : std::make_shared<QPrinterSurface>();
    }
    QString askPdfFileName(QWidget &) override
    {
        ++pdfFileAsked;
        return pdfFileAnswer;
    }
    void showMessage(QWidget &, const QString &text) override { messages << text; }
};

// What the test does in the dialog; it ends by pressing a button.
using DialogHand = std::function<void(DataPrint &)>;

// Runs the command; hand acts in its dialog. False when no dialog opened.
template <typename Window> bool runPrintCommand(Window &window, const DialogHand &hand)
{
    bool opened = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<DataPrint *>(QApplication::activeModalWidget())) {
            opened = true;
            hand(*dialog);
        }
    });
    timer.start(0);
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
