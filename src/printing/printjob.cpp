/*
 * Writes the text as Windows-1252 bytes into the working file, reads the whole file back,
 * paginates it and prints the pages, stopping at the first step that fails with the system's
 * reason. When a progress callback is given, the pages are drawn through a ProgressSurface wrapped
 * around the real surface, and its cancelled flag turns a finished run into Cancelled.
 */
#include "printing/printjob.h"

#include "documents/workingfile.h"
#include "printing/pageprinter.h"
#include "printing/pagination.h"

#include <QFile>
#include <optional>

namespace {
// Empty when the file holds the text (then one line break) and nothing else.
QString writeWorkingFile(const QString &text)
{
    QFile file(WorkingFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return file.errorString();
    LineWriter writer(file);
    // Characters without a Windows-1252 code are written as "?"; the line break added here is the
    // empty last line that paginate drops again.
    writer.writeLine(printableBytes(text));
    // Closed before the check so that an error while flushing at close also shows in file.error().
    file.close();
    if (!writer.ok() || file.error() != QFileDevice::NoError)
        return file.errorString();
    return {};
}

// Passes everything on to the real surface and reports each further page
// before it is begun; once cancelled, it passes on nothing but the end of the
// document.
class ProgressSurface final : public PrintingSurface
{
public:
    ProgressSurface(PrintingSurface &surface, qsizetype total, const PrintProgress &progress)
        : m_surface(surface)
        , m_total(total)
        , m_progress(progress)
    {
    }

    bool cancelled() const { return m_cancelled; }

    QStringList installedPrinters() const override { return m_surface.installedPrinters(); }
    QString defaultPrinter() const override { return m_surface.defaultPrinter(); }
    bool beginDocument(const PrintTarget &target) override { return m_surface.beginDocument(target); }
    void setFont(const PrintFont &font) override
    {
        if (!m_cancelled)
            m_surface.setFont(font);
    }
    void setX(qreal twips) override
    {
        if (!m_cancelled)
            m_surface.setX(twips);
    }
    void setY(qreal twips) override
    {
        if (!m_cancelled)
            m_surface.setY(twips);
    }
    void printLine(const QString &text) override
    {
        if (!m_cancelled)
            m_surface.printLine(text);
    }
    qreal lineHeight() const override { return m_surface.lineHeight(); }
    int pageNumber() const override { return m_surface.pageNumber(); }
    qreal pageHeight() const override { return m_surface.pageHeight(); }
    // printPages calls this only between pages, so m_done counts finished pages: before the second
    // page the callback gets (1, total). Once it returns false the flag stays set, the real
    // surface gets no further page and every later drawing call is dropped.
    void newPage() override
    {
        ++m_done;
        if (!m_cancelled)
            m_cancelled = !m_progress(m_done, m_total);
        if (!m_cancelled)
            m_surface.newPage();
    }
    // Passed on even after cancelling, so the pages already made are ended as a document.
    bool endDocument() override { return m_surface.endDocument(); }
    QString errorString() const override { return m_surface.errorString(); }

private:
    PrintingSurface &m_surface;
    qsizetype m_total = 0;
    qsizetype m_done = 0;
    // Held by reference, so the PrintProgress must outlive this surface, as the caller's parameter
    // does.
    const PrintProgress &m_progress;
    bool m_cancelled = false;
};
} // namespace

PrintJobResult printThroughWorkingFile(PrintingSurface &surface, const PrintTarget &target, const QString &text,
    const std::function<QString()> &header, const PrintProgress &progress)
{
    if (const QString error = writeWorkingFile(text); !error.isEmpty())
        return { PrintJobResult::WorkingFileNotWritten, error };

    QFile file(WorkingFile());
    if (!file.open(QIODevice::ReadOnly))
        return { PrintJobResult::WorkingFileNotRead, file.errorString() };
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return { PrintJobResult::WorkingFileNotRead, file.errorString() };
    file.close();

    const QList<PageBody> pages = paginate(content);
    std::optional<ProgressSurface> reporting;
    if (progress)
        reporting.emplace(surface, pages.size(), progress);
    // The static_cast gives both branches of the conditional the same type.
    PrintingSurface &drawn = reporting ? static_cast<PrintingSurface &>(*reporting) : surface;
    switch (printPages(drawn, target, pages, header)) {
    case PagesPrinted::Done:
        // A cancelled run still ends its document, so printPages reports Done; only the flag tells
        // the two apart.
        if (reporting && reporting->cancelled())
            return { PrintJobResult::Cancelled, {} };
        // The default result is Printed with no detail.
        return {};
    case PagesPrinted::NotStarted:
        return { PrintJobResult::NotStarted, surface.errorString() };
    case PagesPrinted::Failed:
        break;
    }
    return { PrintJobResult::Failed, surface.errorString() };
}
