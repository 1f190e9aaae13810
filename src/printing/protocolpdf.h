#pragma once
// A protocol file printed into a PDF file without the program's window, as
// the Print command would print it right after Open:
//   .qvl -> line rule -> text as the view holds it -> paginate() ->
//   printPages() on a PDF surface (header with the stored company details
//   and today's date, footer, page numbers) -> PDF file
// The PDF is printed aside and replaces the output file only once it is
// complete (see PdfDraft). The program's working file is left alone, so a
// running program keeps its own.
#include "documents/directfile.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The working file the Print command writes for a view that has just opened
// a protocol whose plain text is `plainText`: the view's line ends (CR LF, a
// lone CR, a lone LF) as CR LF, then the one line break printing adds.
QByteArray printedAfterOpen(QByteArrayView plainText);

struct ProtocolPdfResult
{
    enum class Status {
        Done,
        InputFailed, // the protocol file could not be read
        Refused, // the check refused the protocol file; reason says why
        NoText, // the protocol holds no line to print
        NotStarted, // no PDF document could be begun
        PrintFailed, // the document could not be finished
        OutputFailed, // the PDF file could not be written
    };
    Status status = Status::Done;
    QString path; // the file concerned
    QString reason; // the system's words, when it gave any

    bool ok() const { return status == Status::Done; }
};

// Looks at a protocol file's bytes before anything is printed: a reason
// refuses the file.
using ProtocolCheck = std::function<std::optional<QString>(QByteArrayView stored)>;

// Needs a QGuiApplication (any platform, "offscreen" included) for the fonts.
ProtocolPdfResult printProtocolToPdf(const QString &protocolFile, const QString &pdfFile,
    const ProtocolCheck &check = {}, WhenNoReader whenNoReader = WhenNoReader::Fail);
