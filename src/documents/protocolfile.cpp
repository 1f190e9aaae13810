#include "documents/protocolfile.h"

#include "documents/protocolformat.h"
#include "documents/targetfile.h"

#include <QFile>
#include <QFileInfo>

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
