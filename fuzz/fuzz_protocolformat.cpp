// The protocol file reader on any bytes: never a crash; and every file that
// decodes cleanly — CR LF-ended lines, each scrambled line unscrambling to
// text without line ends or page breaks — encodes back to the same bytes.
#include "documents/codeline.h"
#include "documents/protocolformat.h"

#include <QList>
#include <cstdlib>

namespace {
bool decodesCleanly(const QByteArray &stored)
{
    if (!stored.isEmpty() && !stored.endsWith("\r\n"))
        return false;
    const QList<QByteArray> lines = stored.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray &withCr = lines[i];
        if (!withCr.endsWith('\r'))
            return false; // a lone LF inside a line
        const QByteArray line = withCr.chopped(1);
        if (line.contains('\r'))
            return false; // a lone CR ends a line of its own
        if (isPageBreakLine(line))
            continue;
        const QByteArray plain = CodeLine(line, -1);
        if (plain.contains('\r') || plain.contains('\n') || isPageBreakLine(plain))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stored(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray plain = ProtocolFormat::decode(stored);
    const ProtocolEncoding again = ProtocolFormat::encode(plain);
    if (decodesCleanly(stored) && (again.unstorable || again.bytes != stored))
        std::abort();
    // The plain-text measure takes any bytes too; its shares are shares.
    const ProtocolFormat::PlainTextScore score = ProtocolFormat::plainTextScore(stored);
    if (score.asStored < 0 || score.asStored > 1 || score.decoded < 0 || score.decoded > 1)
        std::abort();
    if (ProtocolFormat::looksLikePlainText(stored) && score.characters == 0)
        std::abort();
    return 0;
}
