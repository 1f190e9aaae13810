/*
 * Reads a protocol file, lets an optional check refuse it, decodes it and sets its line ends as
 * the view holds them, then paginates and prints the pages through a PdfDraft onto a
 * QPrinterSurface. Each failing step returns at once with a status and the file concerned; the
 * draft is delivered only after printPages reports Done.
 */
#include "printing/protocolpdf.h"

#include "documents/protocolformat.h"
#include "printing/pageprinter.h"
#include "printing/pagetexts.h"
#include "printing/pagination.h"
#include "printing/pdfdraft.h"
#include "printing/qprintersurface.h"

#include <QDate>
#include <QFile>

namespace {
ProtocolPdfResult failure(ProtocolPdfResult::Status status, const QString &path, const QString &reason = {})
{
    return { status, path, reason };
}

std::optional<QByteArray> readAll(const QString &path, QString &reason)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return bytes;
    }
    // Reached when opening fails and when reading fails, so reason holds whichever error the file
    // reports.
    reason = file.errorString();
    return std::nullopt;
}
} // namespace

QByteArray printedAfterOpen(QByteArrayView plainText)
{
    QByteArray text = plainText.toByteArray();
    // The order matters: CR LF becomes LF first, so the lone-CR pass cannot double it; then every
    // LF becomes CR LF. Example: "a\r\nb\rc" gives "a\r\nb\r\nc\r\n".
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    text.replace("\n", "\r\n");
    return text + "\r\n";
}

ProtocolPdfResult printProtocolToPdf(
    const QString &protocolFile, const QString &pdfFile, const ProtocolCheck &check, WhenNoReader whenNoReader)
{
    using Status = ProtocolPdfResult::Status;
    QString reason;
    const std::optional<QByteArray> stored = readAll(protocolFile, reason);
    if (!stored)
        return failure(Status::InputFailed, protocolFile, reason);
    if (check) {
        if (const std::optional<QString> refusal = check(*stored))
            return failure(Status::Refused, protocolFile, *refusal);
    }
    const QList<PageBody> pages = paginate(printedAfterOpen(ProtocolFormat::decode(*stored)));
    // Checked before the draft is opened, so with nothing to print the PDF file is not touched.
    if (pages.isEmpty())
        return failure(Status::NoText, protocolFile);

    PdfDraft draft(pdfFile, whenNoReader);
    if (!draft.open())
        return failure(Status::OutputFailed, pdfFile, draft.errorString());
    QPrinterSurface surface;
    PrintTarget target;
    target.pdfFile = draft.path();
    switch (printPages(surface, target, pages, [] { return storedPageHeader(QDate::currentDate()); })) {
    case PagesPrinted::Done:
        break;
    // The surface names its target in errorString(), here the draft: the
    // user is told of the file they asked for instead.
    case PagesPrinted::NotStarted:
        return failure(Status::NotStarted, pdfFile);
    case PagesPrinted::Failed:
        return failure(Status::PrintFailed, pdfFile);
    }
    if (!draft.deliver())
        return failure(Status::OutputFailed, pdfFile, draft.errorString());
    return {};
}
