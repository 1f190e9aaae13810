#include "pdfcommand.h"

#include "console.h"

#include "app/appstate.h"
#include "i18n/stringtable.h"
#include "printing/protocolpdf.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <optional>

namespace {
enum ExitStatus { Done = 0, Failed = 1, WrongUsage = 2 };

struct PdfRequest
{
    QStringList inputs;
    QString output; // -o
    QString outputDir; // --out-dir
    qint16 langOffset = OffsetEnglish;
};

// The value of an option given as "--name VALUE" or "--name=VALUE".
bool takeOption(const QStringList &arguments, qsizetype &i, const QString &name, QString &value)
{
    const QString &argument = arguments[i];
    if (argument.startsWith(name + QLatin1Char('='))) {
        value = argument.mid(name.size() + 1);
        return true;
    }
    if (argument != name || i + 1 >= arguments.size())
        return false;
    value = arguments[++i];
    return true;
}

std::optional<PdfRequest> parse(const QStringList &arguments)
{
    PdfRequest request;
    request.langOffset = systemLanguageOffset();
    bool outputGiven = false, dirGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString value;
        if (takeOption(arguments, i, QStringLiteral("-o"), value)) {
            if (outputGiven || value.isEmpty())
                return std::nullopt;
            request.output = value;
            outputGiven = true;
        } else if (takeOption(arguments, i, QStringLiteral("--out-dir"), value)) {
            if (dirGiven || value.isEmpty())
                return std::nullopt;
            request.outputDir = value;
            dirGiven = true;
        } else if (takeOption(arguments, i, QStringLiteral("--lang"), value)) {
            const std::optional<qint16> offset = languageOffset(value);
            if (!offset)
                return std::nullopt;
            request.langOffset = *offset;
        } else if (arguments[i].startsWith(QLatin1Char('-')) && arguments[i] != QLatin1String("-")) {
            return std::nullopt;
        } else {
            request.inputs << arguments[i];
        }
    }
    // One output file for one input, or a folder for any number of them.
    const bool valid
        = !request.inputs.isEmpty() && outputGiven != dirGiven && (!outputGiven || request.inputs.size() == 1);
    return valid ? std::optional(request) : std::nullopt;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString fileAndReason(const QString &path, const QString &reason)
{
    return reason.isEmpty() ? native(path) : native(path) + QStringLiteral("\r\n") + reason;
}

QString failureMessage(const ProtocolPdfResult &result)
{
    using Status = ProtocolPdfResult::Status;
    switch (result.status) {
    case Status::Done:
        break;
    case Status::InputFailed:
        return ResText(1088).arg(fileAndReason(result.path, result.reason));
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

// Where each input goes; two inputs of the same name would meet in one file.
QList<std::pair<QString, QString>> plannedOutputs(const PdfRequest &request, int &failures)
{
    if (!request.output.isEmpty())
        return { { request.inputs.first(), request.output } };
    QList<std::pair<QString, QString>> plan;
    QHash<QString, QString> takenBy;
    const QDir dir(request.outputDir);
    for (const QString &input : request.inputs) {
        const QString output = dir.filePath(QFileInfo(input).completeBaseName() + QStringLiteral(".pdf"));
        const QString key = QDir::cleanPath(output);
        if (takenBy.contains(key)) {
            tell(ResText(1165).arg(native(takenBy[key]), native(input), native(output)));
            ++failures;
            continue;
        }
        takenBy.insert(key, input);
        plan.append({ input, output });
    }
    return plan;
}

int convertAll(const PdfRequest &request)
{
    if (!request.outputDir.isEmpty() && !QDir().mkpath(request.outputDir)) {
        tell(ResText(1087).arg(native(request.outputDir)));
        return Failed;
    }
    int failures = 0;
    for (const auto &[input, output] : plannedOutputs(request, failures)) {
        const ProtocolPdfResult result = printProtocolToPdf(input, output);
        if (!result.ok()) {
            tell(failureMessage(result));
            ++failures;
        }
    }
    if (failures > 0 && request.inputs.size() > 1)
        tell(ResText(1166).arg(failures).arg(request.inputs.size()));
    return failures == 0 ? Done : Failed;
}

// Qt's own notes (a missing runtime directory, font substitutions) mean
// nothing to the user of a command line and would drown its messages.
void keepQtNotesQuiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fputs((message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}
} // namespace

int runPdfCommand(int argc, char *argv[])
{
    qInstallMessageHandler(keepQtNotesQuiet);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Fonts and printing need a GUI application, but no screen: this also
    // runs on servers and in scripts without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QGuiApplication application(argc, argv);
    const std::optional<PdfRequest> request = parse(QCoreApplication::arguments().mid(2));
    if (!request) {
        std::fputs("usage:\n", stderr);
        std::fputs(PdfUsage, stderr);
        return WrongUsage;
    }
    appState().LangOffset = request->langOffset;
    return convertAll(*request);
}
