/*
 * Runs the grep command. parse turns the arguments into a GrepRequest, and runGrepCommand checks
 * the pattern once before a GrepRun takes each path argument. Folders are listed by
 * ProtocolSearch::protocolFilesIn and recursed with -r; their files and plain file arguments go to
 * ProtocolSearch::run, whose results per file feed HitPrinter. Hits are buffered, and every
 * message first flushes the buffer so that standard output and standard error keep their order.
 */
#include "grepcommand.h"

#include "commandline.h"
#include "console.h"

#include "archive/downloadlog.h"
#include "archive/loghandover.h"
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
    bool subfolders = false;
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
        // A lone "-" or any argument without a leading '-' ends the options and becomes PATTERN,
        // so a pattern that starts with '-' needs "--" before it. For example, "-iE foo dir" sets
        // ignoreCase and regularExpression, stops at i = 1, and takes "foo" as the pattern.
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() < 2)
            break;
        for (const QChar letter : QStringView(argument).sliced(1)) {
            if (letter == QLatin1Char('i'))
                request.options.ignoreCase = true;
            else if (letter == QLatin1Char('E'))
                request.options.regularExpression = true;
            else if (letter == QLatin1Char('r'))
                request.subfolders = true;
            else if (letter == QLatin1Char('n'))
                continue; // the lines carry their numbers in any case
            else
                return ResText(1174).arg(argument);
        }
    }
    // PATTERN and at least one path must remain after the options.
    if (arguments.size() - i < 2)
        return ResText(1236);
    request.options.pattern = arguments[i];
    request.paths = arguments.mid(i + 1);
    return request;
}

class HitPrinter
{
public:
    // Hits still buffered when GrepRun ends reach standard output before runGrepCommand returns
    // the status.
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

// The archive's own files beside its protocols, which are skipped without a word.
bool isArchiveLog(const QString &path)
{
    // Only the file name is compared, so these names are skipped silently in every folder
    // searched.
    const QString name = QFileInfo(path).fileName();
    return name == QLatin1String(DownloadLogName) || name == QLatin1String(DownloadLogLockName)
        || isUnprotectedLogName(name);
}

class GrepRun
{
public:
    explicit GrepRun(const GrepRequest &request)
        : m_request(request)
        , m_search(request.options)
    {
    }

    // Any failure gives Trouble, even when lines were found.
    int status() const { return m_failed ? Trouble : m_found ? Found : NothingFound; }

    void searchArgument(const QString &path)
    {
        if (QFileInfo(path).isDir())
            searchFolder(path);
        else
            searchFiles({ path });
    }

private:
    void searchFolder(const QString &folder)
    {
        QString reason;
        ProtocolSearch::OtherEntries others;
        const std::optional<QStringList> files = ProtocolSearch::protocolFilesIn(folder, &reason, &others);
        if (!files) {
            fail(ResText(1227).arg(shownPath(folder), reason));
            return;
        }
        // A folder's protocol files are searched before its other files are told and before its
        // subfolders, so its own hits come first.
        searchFiles(*files);
        for (const QString &file : std::as_const(others.files)) {
            if (!isArchiveLog(file))
                note(ResText(1344).arg(shownPath(file)));
        }
        for (const QString &subfolder : std::as_const(others.folders)) {
            if (m_request.subfolders)
                searchFolder(subfolder);
            else
                note(ResText(1345).arg(shownPath(subfolder)));
        }
    }

    void searchFiles(const QStringList &files)
    {
        m_search.run(files, [&](const ProtocolSearch::FileResult &result) {
            if (result.readError)
                fail(ResText(1227).arg(shownPath(result.path), *result.readError));
            for (const ProtocolSearch::Hit &hit : result.hits)
                m_printer.print(result.path, hit);
            // A value of 0 means no line was undecided.
            if (result.undecidedLine > 0)
                fail(ResText(1346).arg(shownPath(result.path)).arg(result.undecidedLine));
            // Only ever set, never cleared, so one hit in any file is enough.
            m_found = m_found || !result.hits.isEmpty();
        });
    }

    // The hits before, then the message, as they came.
    void note(const QString &message)
    {
        m_printer.flush();
        tell(message);
    }

    void fail(const QString &message)
    {
        note(message);
        m_failed = true;
    }

    // Held by reference: the request must outlive the run, as the local `parsed` in runGrepCommand
    // does.
    const GrepRequest &m_request;
    ProtocolSearch m_search;
    HitPrinter m_printer;
    bool m_found = false;
    bool m_failed = false;
};
} // namespace

int runGrepCommand(const QStringList &arguments)
{
    const std::variant<GrepRequest, QString> parsed = parse(arguments);
    if (const QString *wrong = std::get_if<QString>(&parsed))
        return wrongUsage(*wrong, Command);
    const GrepRequest &request = std::get<GrepRequest>(parsed);
    // A throwaway ProtocolSearch checks the pattern before any file is opened, so an invalid
    // expression gives status 2 and no output.
    if (const QString error = ProtocolSearch(request.options).patternError(); !error.isEmpty()) {
        tell(ResText(1239).arg(request.options.pattern, error));
        return Trouble;
    }
    GrepRun run(request);
    for (const QString &path : request.paths)
        run.searchArgument(path);
    return run.status();
}
