#include "grepcommand.h"

#include "commandline.h"
#include "console.h"

#include "archive/protocolsearch.h"
#include "i18n/stringtable.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <variant>

namespace {
const QString Command = QStringLiteral("grep");
// grep's exit status.
enum GrepStatus { Found = 0, NothingFound = 1, Trouble = 2 };
// Hits are gathered and written in blocks of about this size.
constexpr qsizetype OutputBlock = 1 << 16;

struct GrepRequest
{
    ProtocolSearch::Options options;
    QStringList paths;
};

// Options come first, one by one or together ("-iE"); "--" ends them.
std::variant<GrepRequest, QString> parse(const QStringList &arguments)
{
    GrepRequest request;
    qsizetype i = 0;
    for (; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--")) {
            ++i;
            break;
        }
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() < 2)
            break;
        for (const QChar letter : QStringView(argument).sliced(1)) {
            if (letter == QLatin1Char('i'))
                request.options.ignoreCase = true;
            else if (letter == QLatin1Char('E'))
                request.options.regularExpression = true;
            else
                return ResText(1174).arg(argument);
        }
    }
    if (arguments.size() - i < 2)
        return ResText(1236);
    request.options.pattern = arguments[i];
    request.paths = arguments.mid(i + 1);
    return request;
}

class HitPrinter
{
public:
    ~HitPrinter() { flush(); }
    void print(const QString &path, const ProtocolSearch::Hit &hit)
    {
        m_out += QDir::toNativeSeparators(path).toUtf8() + ':' + QByteArray::number(hit.line) + ':'
            + hit.toString().toUtf8() + '\n';
        if (m_out.size() >= OutputBlock)
            flush();
    }
    void flush()
    {
        std::fwrite(m_out.constData(), 1, m_out.size(), stdout);
        std::fflush(stdout);
        m_out.clear();
    }

private:
    QByteArray m_out;
};

// The files an argument stands for: a folder's protocol files, or itself.
std::optional<QStringList> filesOf(const QString &path, QString *reason)
{
    if (!QFileInfo(path).isDir())
        return QStringList { path };
    return ProtocolSearch::protocolFilesIn(path, reason);
}
} // namespace

int runGrepCommand(const QStringList &arguments)
{
    const std::variant<GrepRequest, QString> parsed = parse(arguments);
    if (const QString *wrong = std::get_if<QString>(&parsed))
        return wrongUsage(*wrong, Command);
    const GrepRequest &request = std::get<GrepRequest>(parsed);
    ProtocolSearch search(request.options);
    if (const QString error = search.patternError(); !error.isEmpty()) {
        tell(ResText(1239).arg(request.options.pattern, error));
        return Trouble;
    }

    bool found = false, failed = false;
    HitPrinter printer;
    for (const QString &path : request.paths) {
        QString reason;
        const std::optional<QStringList> files = filesOf(path, &reason);
        if (!files) {
            printer.flush();
            tell(ResText(1227).arg(shownPath(path), reason));
            failed = true;
            continue;
        }
        search.run(*files, [&](const ProtocolSearch::FileResult &result) {
            if (result.readError) {
                printer.flush(); // the hits before, then the message, as they came
                tell(ResText(1227).arg(shownPath(result.path), *result.readError));
                failed = true;
            }
            for (const ProtocolSearch::Hit &hit : result.hits)
                printer.print(result.path, hit);
            found = found || !result.hits.isEmpty();
        });
    }
    return failed ? Trouble : found ? Found : NothingFound;
}
