#include "archive/protocolsearch.h"

#include "documents/cp1252.h"
#include "documents/protocolformat.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {
constexpr char CR = 13;
// Searching a few files costs less than starting threads for them.
constexpr qsizetype FilesPerThread = 64;
constexpr int MostThreads = 4;

using FoldTable = std::array<char, 256>;

// Every Windows-1252 byte to the byte of its lower-case letter (itself where
// there is none, or none in Windows-1252).
const FoldTable &foldTable()
{
    static const FoldTable table = [] {
        FoldTable folded {};
        for (int byte = 0; byte < 256; ++byte) {
            const char code = char(byte);
            const QString lower = fromCp1252(QByteArrayView(&code, 1)).toLower();
            const Cp1252Encoding encoded = toCp1252(lower);
            folded[byte] = !encoded.firstUnencodable && encoded.bytes.size() == 1 ? encoded.bytes[0] : code;
        }
        return folded;
    }();
    return table;
}

void fold(QByteArrayView from, char *to)
{
    const FoldTable &table = foldTable();
    for (qsizetype i = 0; i < from.size(); ++i)
        to[i] = table[static_cast<unsigned char>(from[i])];
}

// The pattern as the decoded bytes would hold it; nothing when no line can.
// Without regard to case, a letter that Windows-1252 has only in the other
// case (the capital sharp s) is taken in the case it has.
std::optional<QByteArray> needleOf(const QString &pattern, bool ignoreCase)
{
    QByteArray needle;
    for (const QChar c : pattern) {
        Cp1252Encoding encoded = toCp1252(QStringView(&c, 1));
        if (encoded.firstUnencodable && ignoreCase)
            encoded = toCp1252(QString(c).toLower());
        if (encoded.firstUnencodable || encoded.bytes.size() != 1)
            return std::nullopt;
        needle += encoded.bytes;
    }
    if (needle.contains('\r') || needle.contains('\n'))
        return std::nullopt; // lines hold no line end
    if (ignoreCase)
        fold(needle, needle.data());
    return needle;
}
} // namespace

QString ProtocolSearch::Hit::toString() const
{
    return fromCp1252(text);
}

ProtocolSearch::ProtocolSearch(const Options &options)
    : m_options(options)
{
    if (options.regularExpression) {
        QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
        if (options.ignoreCase)
            flags |= QRegularExpression::CaseInsensitiveOption;
        m_expression = QRegularExpression(options.pattern, flags);
        m_expression.optimize();
        return;
    }
    const std::optional<QByteArray> needle = needleOf(options.pattern, options.ignoreCase);
    m_canMatch = needle.has_value();
    m_needle = needle.value_or(QByteArray());
    m_matcher.setPattern(m_needle);
}

QString ProtocolSearch::patternError() const
{
    if (!m_options.regularExpression || m_expression.isValid())
        return {};
    return m_expression.errorString();
}

// Into a buffer kept from file to file. A FIFO, and a file whose size the
// system does not tell, are read to their end.
bool ProtocolSearch::read(const QString &path, FileResult &result)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.readError = file.errorString();
        return false;
    }
    const qint64 size = file.size();
    if (size > 0) {
        if (m_stored.size() < size)
            m_stored.resize(size);
        m_storedSize = std::max<qint64>(file.read(m_stored.data(), size), 0);
    } else {
        m_stored = file.readAll();
        m_storedSize = m_stored.size();
    }
    if (file.error() != QFileDevice::NoError) {
        result.readError = file.errorString();
        return false;
    }
    return true;
}

ProtocolSearch::FileResult ProtocolSearch::searchFile(const QString &path)
{
    FileResult result;
    result.path = path;
    if (!read(path, result) || !m_canMatch || !patternError().isEmpty())
        return result;
    const QByteArrayView stored(m_stored.constData(), m_storedSize);
    m_decoded.resize(ProtocolFormat::convertedSize(stored));
    const LineRuleOutcome decoded = ProtocolFormat::applyLineRule(stored, m_decoded.data(), false);
    const QByteArrayView text(m_decoded.constData(), decoded.written);
    if (m_options.regularExpression)
        findExpression(text, result);
    else
        findFixed(text, result.hits);
    return result;
}

// Every line of the decoded text ends in CR LF, and a CR ends a line
// wherever it stands, so the lines are counted by their CRs.
void ProtocolSearch::findFixed(QByteArrayView decoded, QList<Hit> &hits)
{
    QByteArrayView haystack = decoded;
    if (m_options.ignoreCase) {
        m_folded.resize(decoded.size());
        fold(decoded, m_folded.data());
        haystack = m_folded;
    }
    qsizetype line = 1, counted = 0;
    for (qsizetype from = 0; from < haystack.size();) {
        const qsizetype at = m_matcher.indexIn(haystack, from);
        if (at < 0 || at >= haystack.size())
            break;
        const qsizetype lastEnd = haystack.first(at).lastIndexOf(CR);
        const qsizetype lineStart = lastEnd < 0 ? 0 : lastEnd + 2;
        line += std::count(haystack.begin() + counted, haystack.begin() + std::max(lineStart, counted), CR);
        counted = std::max(lineStart, counted);
        const qsizetype lineEnd = haystack.indexOf(CR, at);
        hits << Hit { line, decoded.sliced(lineStart, lineEnd - lineStart).toByteArray() };
        if (m_options.firstHitOnly)
            break;
        from = lineEnd + 2;
    }
}

void ProtocolSearch::findExpression(QByteArrayView decoded, FileResult &result) const
{
    // Windows-1252 has one character per byte: the text's positions are the bytes'.
    const QString text = fromCp1252(decoded);
    qsizetype line = 1;
    for (qsizetype start = 0; start < text.size(); ++line) {
        const qsizetype end = text.indexOf(QLatin1Char(CR), start);
        const QRegularExpressionMatch match = m_expression.match(QStringView(text).sliced(start, end - start));
        if (match.hasMatch()) {
            result.hits << Hit { line, decoded.sliced(start, end - start).toByteArray() };
            if (m_options.firstHitOnly)
                break;
        } else if (!match.isValid() && result.undecidedLine == 0) {
            // PCRE2 gave up (its match limit), which is no answer: not "no match".
            result.undecidedLine = line;
        }
        start = end + 2;
    }
}

// Helpers on threads of their own, each with a search of its own, take the
// next file as the calling thread does; the calling thread hands the results
// over in the order of the files, as soon as each is there.
bool ProtocolSearch::run(const QStringList &paths, const std::function<void(const FileResult &)> &onResult,
    const std::function<void(qsizetype, qsizetype)> &progress, const std::atomic_bool *cancel)
{
    const qsizetype total = paths.size();
    std::vector<FileResult> results(total);
    std::vector<std::atomic_bool> ready(total);
    std::atomic<qsizetype> next = 0;
    std::atomic_bool stop = false;
    std::mutex mutex;
    std::condition_variable arrived;
    const auto searchNext = [&](ProtocolSearch &search) {
        const qsizetype i = next++;
        if (i >= total)
            return false;
        results[i] = search.searchFile(paths[i]);
        {
            const std::lock_guard lock(mutex);
            ready[i] = true;
        }
        arrived.notify_one();
        return true;
    };

    std::vector<std::unique_ptr<ProtocolSearch>> searches;
    std::vector<std::thread> helpers;
    const qsizetype wanted = std::min<qsizetype>(std::max(QThread::idealThreadCount(), 1), MostThreads);
    for (qsizetype i = std::min(wanted, total / FilesPerThread + 1) - 1; i > 0; --i) {
        ProtocolSearch *search = searches.emplace_back(std::make_unique<ProtocolSearch>(m_options)).get();
        helpers.emplace_back([&, search] {
            while (!stop && searchNext(*search)) { }
        });
    }
    bool cancelled = false;
    for (qsizetype delivered = 0; delivered < total && !cancelled;) {
        if (!ready[delivered] && !searchNext(*this)) {
            std::unique_lock lock(mutex);
            arrived.wait(lock, [&] { return ready[delivered].load(); });
        }
        for (; delivered < total && ready[delivered]; ++delivered) {
            if (cancel && cancel->load()) {
                cancelled = true;
                break;
            }
            const FileResult &result = results[delivered];
            if (!result.hits.isEmpty() || result.readError || result.undecidedLine > 0)
                onResult(result);
            if (progress)
                progress(delivered + 1, total);
        }
    }
    stop = true;
    for (std::thread &helper : helpers)
        helper.join();
    return !cancelled;
}

std::optional<QStringList> ProtocolSearch::protocolFilesIn(
    const QString &folder, QString *reason, OtherEntries *others)
{
    // The standard library's listing gives each file's time as it is; a
    // QFileInfo would make a QDateTime in local time of it, which costs more
    // than finding the files. A file that goes while it is listed is left out.
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator entry(fs::path(folder.toStdU16String()), error);
    std::vector<std::pair<fs::file_time_type, QString>> files;
    QStringList folders, otherFiles;
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        const QString name = QString::fromStdU16String(entry->path().filename().u16string());
        std::error_code gone;
        if (!name.endsWith(QLatin1String(".qvl"), Qt::CaseInsensitive) || !entry->is_regular_file(gone)) {
            if (others && !gone)
                (entry->is_directory(gone) && !entry->is_symlink(gone) ? folders : otherFiles) << name;
            continue;
        }
        const fs::file_time_type time = entry->last_write_time(gone);
        if (!gone)
            files.emplace_back(time, name);
    }
    if (error) {
        if (reason)
            *reason = QString::fromLocal8Bit(error.message());
        return std::nullopt;
    }
    std::sort(files.begin(), files.end(), std::greater<>());
    const QDir dir(folder);
    if (others) {
        folders.sort();
        otherFiles.sort();
        for (const QString &name : std::as_const(folders))
            others->folders << dir.filePath(name);
        for (const QString &name : std::as_const(otherFiles))
            others->files << dir.filePath(name);
    }
    QStringList paths;
    paths.reserve(qsizetype(files.size()));
    for (const auto &[time, name] : files)
        paths << dir.filePath(name);
    return paths;
}
