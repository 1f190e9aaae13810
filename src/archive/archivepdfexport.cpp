#include "archive/archivepdfexport.h"

#include "documents/fileidentity.h"
#include "documents/protocolformat.h"
#include "i18n/stringtable.h"
#include "printing/protocolpdf.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString fileAndReason(const QString &path, const QString &reason)
{
    return reason.isEmpty() ? native(path) : native(path) + QStringLiteral("\r\n") + reason;
}

QString failureText(const ProtocolPdfResult &result)
{
    using Status = ProtocolPdfResult::Status;
    switch (result.status) {
    case Status::Done:
        break;
    case Status::InputFailed:
        return ResText(1088).arg(fileAndReason(result.path, result.reason));
    case Status::Refused:
        return result.reason;
    case Status::NoText:
        return ResText(1164).arg(native(result.path));
    case Status::NotStarted:
        return ResText(1092).arg(fileAndReason(result.path, result.reason));
    case Status::PrintFailed:
        return ResText(1093).arg(fileAndReason(result.path, result.reason));
    case Status::OutputFailed:
        return ResText(1087).arg(fileAndReason(result.path, result.reason));
    }
    return {};
}

// A file that Open would ask about before showing it is not printed: its
// pages would show what decoding makes of a picture or a text.
std::optional<QString> refusalOf(const QString &path, QByteArrayView stored)
{
    // The first megabyte tells how the lines look as well as the whole would.
    constexpr qsizetype PlainTextSample = 1 << 20;
    if (ProtocolFormat::looksLikePlainText(stored.first(std::min(stored.size(), PlainTextSample))))
        return ResText(1191).arg(native(path));
    if (ProtocolFormat::looksForeign(stored))
        return ResText(1121).section(QStringLiteral("\r\n"), 0, 0).arg(native(path));
    return std::nullopt;
}
} // namespace

PdfExportReport exportProtocolsToPdf(const QStringList &inputs, const QString &folder,
    const std::function<void(qsizetype done, qsizetype total)> &progress)
{
    PdfExportReport report;
    report.lines << ResText(1288).arg(native(folder));
    QList<FileIdentity> inputFiles;
    for (const QString &input : inputs) {
        if (const std::optional<FileIdentity> identity = FileIdentity::ofPath(input))
            inputFiles << *identity;
    }
    const QDir dir(folder);
    QHash<QString, QString> takenBy; // output, case folded -> the input that writes it
    const auto refuse = [&](const QString &line) {
        report.lines << line;
        ++report.failures;
    };
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const QString &input = inputs[i];
        const QString output = dir.filePath(QFileInfo(input).completeBaseName() + QStringLiteral(".pdf"));
        const QString key = QDir::cleanPath(output).toCaseFolded();
        const std::optional<FileIdentity> existing = FileIdentity::ofPath(output);
        if (const auto taken = takenBy.constFind(key); taken != takenBy.cend()) {
            refuse(ResText(1165).arg(native(*taken), native(input), native(output)));
        } else if (existing && inputFiles.contains(*existing)) {
            refuse(ResText(1172).arg(native(output)));
        } else {
            takenBy.insert(key, input);
            const ProtocolPdfResult result = printProtocolToPdf(
                input, output, [&input](QByteArrayView stored) { return refusalOf(input, stored); });
            if (result.ok())
                report.lines << QFileInfo(output).fileName();
            else
                refuse(failureText(result));
        }
        if (progress)
            progress(i + 1, inputs.size());
    }
    if (report.failures > 0 && inputs.size() > 1)
        report.lines << ResText(report.failures == 1 ? 1170 : 1166).arg(report.failures).arg(inputs.size());
    return report;
}
