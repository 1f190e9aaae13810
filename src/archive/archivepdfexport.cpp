/*
 * Prints each input into the folder as NAME.pdf through printProtocolToPdf() and collects report
 * lines. Every input's file identity is gathered first, so an output that is an input under any
 * path is refused. takenBy holds each output's case-folded clean path, so a second input aiming at
 * the same output is refused. Each refusal or print failure adds a line and raises failures.
 * progress runs after every input, whether it was printed or refused.
 */
#include "archive/archivepdfexport.h"

#include "documents/fileidentity.h"
#include "documents/protocolrefusal.h"
#include "i18n/stringtable.h"
#include "printing/protocolpdf.h"
#include "printing/protocolpdffailure.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>


namespace {
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}
} // namespace

PdfExportReport exportProtocolsToPdf(const QStringList &inputs, const QString &folder,
    const std::function<void(qsizetype done, qsizetype total)> &progress)
{
    PdfExportReport report;
    report.lines << ResText(1288).arg(native(folder));
    QList<FileIdentity> inputFiles;
    for (const QString &input : inputs) {
        // An input without an identity, such as a missing file, never enters the list, so it can
        // never match an output.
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
        // Cleaning the path and then case-folding it makes "A.pdf" and "a.pdf" the same key.
        const QString key = QDir::cleanPath(output).toCaseFolded();
        const std::optional<FileIdentity> existing = FileIdentity::ofPath(output);
        // The first input keeps the output, and the later one's line names both inputs.
        if (const auto taken = takenBy.constFind(key); taken != takenBy.cend()) {
            refuse(ResText(1165).arg(native(*taken), native(input), native(output)));
        } else if (existing && inputFiles.contains(*existing)) {
            refuse(ResText(1172).arg(native(output)));
        } else {
            // The output is claimed before printing, so later inputs aiming at it are refused even
            // if this print fails.
            takenBy.insert(key, input);
            const ProtocolPdfResult result = printProtocolToPdf(
                input, output, [&input](QByteArrayView stored) { return protocolRefusal(native(input), stored); });
            if (result.ok())
                report.lines << QFileInfo(output).fileName();
            else
                refuse(protocolPdfFailure(result, native));
        }
        if (progress)
            progress(i + 1, inputs.size());
    }
    // A summary follows only when something failed and more than one file was asked for. String
    // 1170 is used for exactly one failure and 1166 otherwise, with the failures and the total as
    // arguments.
    if (report.failures > 0 && inputs.size() > 1)
        report.lines << ResText(report.failures == 1 ? 1170 : 1166).arg(report.failures).arg(inputs.size());
    return report;
}
