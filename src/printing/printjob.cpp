#include "printing/printjob.h"

#include "documents/workingfile.h"
#include "printing/pageprinter.h"
#include "printing/pagination.h"

#include <QFile>

namespace {
// Empty when the file holds the text (then one line break) and nothing else.
QString writeWorkingFile(const QString &text)
{
    QFile file(WorkingFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return file.errorString();
    LineWriter writer(file);
    writer.writeLine(printableBytes(text));
    file.close();
    if (!writer.ok() || file.error() != QFileDevice::NoError)
        return file.errorString();
    return {};
}
} // namespace

PrintJobResult printThroughWorkingFile(
    PrintingSurface &surface, const PrintTarget &target, const QString &text, const std::function<QString()> &header)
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

    switch (printPages(surface, target, paginate(content), header)) {
    case PagesPrinted::Done:
        return {};
    case PagesPrinted::NotStarted:
        return { PrintJobResult::NotStarted, surface.errorString() };
    case PagesPrinted::Failed:
        break;
    }
    return { PrintJobResult::Failed, surface.errorString() };
}
