#pragma once
// Finds text in protocol files as their reader sees it:
//   file -> read -> decode by the line rule -> lines holding the pattern
// A fixed string is looked for in the decoded Windows-1252 bytes themselves;
// without regard to case, text and pattern are first folded by one table
// over Windows-1252, so that "ÄÖÜ" finds "äöü" and "Ÿ" finds "ÿ". A regular
// expression (QRegularExpression) is matched against each line as text.
//
// One object searches on one thread at a time, as it keeps its buffers from
// file to file. run() searches many files on a few threads, reports every
// file with hits or that could not be read in the order of the files, tells
// its progress, and stops when a cancel flag is set, so that a window can run
// it on a worker thread; it calls back on the thread that called it.
#include <QByteArray>
#include <QByteArrayMatcher>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

class ProtocolSearch
{
public:
    struct Options
    {
        QString pattern;
        bool regularExpression = false;
        bool ignoreCase = false;
        bool firstHitOnly = false; // enough to tell which files match
    };
    struct Hit
    {
        qsizetype line = 0; // counted from 1
        QByteArray text; // the decoded line (Windows-1252) without its line end
        QString toString() const;
    };
    struct FileResult
    {
        QString path;
        QList<Hit> hits;
        std::optional<QString> readError; // the system's reason; the file was not searched
        // The first line that the expression gave up on (it took too many
        // steps there), so that the line may hold it unseen; 0 for none.
        qsizetype undecidedLine = 0;
    };
    // What a folder holds besides protocol files.
    struct OtherEntries
    {
        QStringList folders; // not links
        QStringList files; // links to folders, and files not named ".qvl" or not regular
    };

    explicit ProtocolSearch(const Options &options);

    // Empty when the pattern can be used, else what is wrong with it.
    QString patternError() const;

    FileResult searchFile(const QString &path);
    // Searches the files in order and hands over each result that has hits,
    // an error or an undecided line; progress is called after every file.
    // False when cancelled.
    bool run(const QStringList &paths, const std::function<void(const FileResult &)> &onResult,
        const std::function<void(qsizetype done, qsizetype total)> &progress = {},
        const std::atomic_bool *cancel = nullptr);

    // The protocol files (".qvl" in any case) directly in `folder`, not in
    // its subfolders: the newest first by the time they were last modified,
    // files of the same time by name from Z to A (archive names start with
    // the time of the download). Nothing, with the system's reason, when the
    // folder cannot be read. The paths of the other entries go to `others`.
    static std::optional<QStringList> protocolFilesIn(
        const QString &folder, QString *reason = nullptr, OtherEntries *others = nullptr);

private:
    bool read(const QString &path, FileResult &result);
    void findFixed(QByteArrayView decoded, QList<Hit> &hits);
    void findExpression(QByteArrayView decoded, FileResult &result) const;

    Options m_options;
    QRegularExpression m_expression;
    QByteArray m_needle; // the fixed string in Windows-1252, folded when case is ignored
    QByteArrayMatcher m_matcher;
    bool m_canMatch = true; // false when no decoded line can hold the fixed string
    QByteArray m_stored, m_decoded, m_folded;
    qsizetype m_storedSize = 0; // of m_stored, which is kept larger
};
