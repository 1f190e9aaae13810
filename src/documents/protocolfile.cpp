#include "documents/protocolfile.h"

#include "documents/cp1252.h"
#include "documents/protocolformat.h"
#include "documents/regularfile.h"
#include "documents/targetfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {
const QString Extension = QStringLiteral(".qvl");

ProtocolFileResult failure(ProtocolFileResult::Status status, const QString &path, const QString &reason = {})
{
    ProtocolFileResult result;
    result.status = status;
    result.path = path;
    result.reason = reason;
    return result;
}

// True when `target` names the working file, by whatever path; saving there
// would overwrite the very text being saved.
bool isWorkingFile(const QString &target)
{
    const QString workingFile = QFileInfo(WorkingFile()).canonicalFilePath();
    return !workingFile.isEmpty() && QFileInfo(target).canonicalFilePath() == workingFile;
}

// A text file's own text as the working file holds it: Windows-1252, lines
// ended by CR LF. A file in UTF-8 (as most text files on Linux) is converted
// when all of its characters have a code there; any other is taken as it is.
QByteArray workingText(const QByteArray &file)
{
    QByteArray text = file;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(file);
    if (!utf8.hasError() && decoded.size() != file.size()) {
        Cp1252Encoding encoded = toCp1252(decoded);
        if (!encoded.firstUnencodable)
            text = std::move(encoded.bytes);
    }
    // A line feed without a CR before it ends a line as well.
    QByteArray lines;
    lines.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            lines += '\r';
        lines += text[i];
    }
    return lines;
}
} // namespace

namespace ProtocolFile {

ProtocolFileResult writeStored(const QString &target, QByteArrayView bytes)
{
    TargetFile file(target);
    if (!file.open() || !file.write(bytes)) {
        const QString reason = file.errorString();
        file.cancel();
        return failure(ProtocolFileResult::Status::TargetFailed, target, reason);
    }
    if (!file.commit())
        return failure(ProtocolFileResult::Status::TargetFailed, target, file.errorString());
    return {};
}

QString completedName(const QString &chosen)
{
    if (chosen.endsWith(Extension, Qt::CaseInsensitive))
        return chosen;
    return chosen + Extension;
}

ProtocolFileResult save(QByteArrayView text, const QString &target)
{
    using Status = ProtocolFileResult::Status;
    QString reason;
    if (!writeWorkingFile(text, &reason))
        return failure(Status::WorkingFileFailed, WorkingFile(), reason);
    const std::optional<QByteArray> plain = readWorkingFile(&reason);
    if (!plain)
        return failure(Status::WorkingFileFailed, WorkingFile(), reason);
    if (isWorkingFile(target))
        return failure(Status::TargetFailed, WorkingFile());

    const ProtocolEncoding encoded = ProtocolFormat::encode(*plain);
    if (encoded.unstorable) {
        ProtocolFileResult result = failure(Status::Unstorable, target);
        result.position = *encoded.unstorable;
        return result;
    }
    return writeStored(target, encoded.bytes);
}

ProtocolFileResult open(const QString &source, const OpenQuestions &questions)
{
    using Status = ProtocolFileResult::Status;
    // A FIFO or a device (an archived protocol replaced by one) would hold
    // the window for ever.
    QFile file;
    QString refusal;
    if (!openRegularFile(file, source, QIODevice::ReadOnly, refusal))
        return failure(Status::SourceFailed, source, refusal);
    const QByteArray stored = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failure(Status::SourceFailed, source, file.errorString());
    file.close();

    bool asText = false;
    if (questions.openAsText && ProtocolFormat::looksLikePlainText(stored)) {
        if (!questions.openAsText())
            return failure(Status::Declined, source);
        asText = true;
    } else if (questions.openAnyway && ProtocolFormat::looksForeign(stored) && !questions.openAnyway()) {
        return failure(Status::Declined, source);
    }
    QString reason;
    if (!writeWorkingFile(asText ? workingText(stored) : ProtocolFormat::decode(stored), &reason))
        return failure(Status::WorkingFileFailed, WorkingFile(), reason);
    ProtocolFileResult result;
    result.asText = asText;
    return result;
}

} // namespace ProtocolFile
