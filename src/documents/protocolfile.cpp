#include "documents/protocolfile.h"

#include "documents/protocolformat.h"
#include "documents/writecompletely.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

ProtocolFileResult writeTarget(const QString &target, const QByteArray &bytes)
{
    // Unbuffered: QSaveFile commits even when the last buffered bytes could
    // not be written on closing (a full disk), replacing the old protocol by
    // a shortened one. Written directly, every refusal shows here instead.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !writeCompletely(file, bytes)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(ProtocolFileResult::Status::TargetFailed, target, reason);
    }
    if (!file.commit())
        return failure(ProtocolFileResult::Status::TargetFailed, target, file.errorString());
    return {};
}
} // namespace

namespace ProtocolFile {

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
    return writeTarget(target, encoded.bytes);
}

ProtocolFileResult open(const QString &source, const std::function<bool()> &openAnyway)
{
    using Status = ProtocolFileResult::Status;
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return failure(Status::SourceFailed, source, file.errorString());
    const QByteArray stored = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failure(Status::SourceFailed, source, file.errorString());
    file.close();

    if (openAnyway && ProtocolFormat::looksForeign(stored) && !openAnyway())
        return failure(Status::Declined, source);
    QString reason;
    if (!writeWorkingFile(ProtocolFormat::decode(stored), &reason))
        return failure(Status::WorkingFileFailed, WorkingFile(), reason);
    return {};
}

} // namespace ProtocolFile
