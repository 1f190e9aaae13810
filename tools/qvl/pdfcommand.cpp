#include "pdfcommand.h"

#include "commandline.h"
#include "console.h"
#include "refusals.h"

#include "base/appstate.h"
#include "documents/targetfile.h"
#include "i18n/stringtable.h"
#include "printing/protocolpdf.h"
#include "printing/protocolpdffailure.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <optional>
#include <variant>

namespace {
struct PdfRequest
{
    QStringList inputs;
    QString output; // -o
    QString outputDir; // --out-dir
    qint16 langOffset = OffsetEnglish;
    bool force = false;
};

// The value of an option given as "--name VALUE" or "--name=VALUE"; empty
// when the option has none.
bool takeOption(const QStringList &arguments, qsizetype &i, const QString &name, QString &value)
{
    const QString &argument = arguments[i];
    if (argument.startsWith(name + QLatin1Char('='))) {
        value = argument.mid(name.size() + 1);
        return true;
    }
    if (argument != name)
        return false;
    value = i + 1 < arguments.size() ? arguments[++i] : QString();
    return true;
}

// The request, or the message that says what is wrong with it.
std::variant<PdfRequest, QString> parse(const QStringList &arguments)
{
    PdfRequest request;
    request.langOffset = systemLanguageOffset();
    const QString shape = ResText(1178);
    bool outputGiven = false, dirGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString argument = arguments[i];
        QString value;
        if (takeOption(arguments, i, QStringLiteral("-o"), value)) {
            if (value.isEmpty())
                return ResText(1175).arg(QStringLiteral("-o"));
            if (outputGiven)
                return shape;
            request.output = value;
            outputGiven = true;
        } else if (takeOption(arguments, i, QStringLiteral("--out-dir"), value)) {
            if (value.isEmpty())
                return ResText(1175).arg(QStringLiteral("--out-dir"));
            if (dirGiven)
                return shape;
            request.outputDir = value;
            dirGiven = true;
        } else if (takeOption(arguments, i, QStringLiteral("--lang"), value)) {
            if (value.isEmpty())
                return ResText(1175).arg(QStringLiteral("--lang"));
            const std::optional<qint16> offset = languageOffset(value);
            if (!offset)
                return ResText(1176).arg(value);
            request.langOffset = *offset;
        } else if (argument == QLatin1String("--force")) {
            request.force = true;
        } else if (argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-")) {
            return ResText(1174).arg(argument);
        } else {
            request.inputs << argument;
        }
    }
    // One output file for one input, or a folder for any number of them.
    const bool valid
        = !request.inputs.isEmpty() && outputGiven != dirGiven && (!outputGiven || request.inputs.size() == 1);
    if (!valid)
        return shape;
    return request;
}

// Where each input goes, decided for all of them before anything is
// written. Two inputs of the same name would meet in one file, also when
// their names differ only in case: most file systems that archives move to
// (Windows, USB sticks) do not tell such names apart.
QList<std::pair<QString, QString>> plannedOutputs(const PdfRequest &request, int &failures)
{
    QList<std::pair<QString, QString>> plan;
    QHash<QString, QString> takenBy;
    const QDir dir(request.outputDir);
    for (const QString &input : request.inputs) {
        const QString output = !request.output.isEmpty()
            ? request.output
            : dir.filePath(QFileInfo(input).completeBaseName() + QStringLiteral(".pdf"));
        const QString key = QDir::cleanPath(output).toCaseFolded();
        if (takenBy.contains(key)) {
            tell(ResText(1165).arg(shownPath(takenBy[key]), shownPath(input), shownPath(output)));
            ++failures;
            continue;
        }
        takenBy.insert(key, input);
        if (isOneOfTheInputs(TargetFile(output), output, request.inputs)) {
            ++failures;
            continue;
        }
        plan.append({ input, output });
    }
    return plan;
}

int convertAll(const PdfRequest &request)
{
    if (!request.output.isEmpty() && isTerminalOutput(request.output))
        return wrongUsage(ResText(1179), QStringLiteral("pdf"));
    if (!request.outputDir.isEmpty() && !QDir().mkpath(request.outputDir)) {
        tell(ResText(1087).arg(shownPath(request.outputDir)));
        return Failed;
    }
    int failures = 0;
    for (const auto &[input, output] : plannedOutputs(request, failures)) {
        ProtocolCheck check;
        if (!request.force)
            check = [path = input](QByteArrayView stored) { return refusalOf(path, stored); };
        // A shell pipeline may start the reader of a FIFO after this command.
        const ProtocolPdfResult result = printProtocolToPdf(input, output, check, WhenNoReader::Wait);
        if (!result.ok()) {
            tell(protocolPdfFailure(result, shownPath));
            ++failures;
        }
    }
    // The verb agrees with the number of failed files in German and Spanish.
    if (failures > 0 && request.inputs.size() > 1)
        tell(ResText(failures == 1 ? 1170 : 1166).arg(failures).arg(request.inputs.size()));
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
    appState().LangOffset = systemLanguageOffset();
    const std::variant<PdfRequest, QString> parsed = parse(QCoreApplication::arguments().mid(2));
    if (const QString *wrong = std::get_if<QString>(&parsed))
        return wrongUsage(*wrong, QStringLiteral("pdf"));
    const PdfRequest &request = std::get<PdfRequest>(parsed);
    appState().LangOffset = request.langOffset;
    return convertAll(request);
}
