// The number rule of form localisation on any text: never a crash, and a
// number only when the text begins with one above 0.
#include "i18n/localizenumber.h"

#include <QString>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const auto offset = qint16(data[0] % 4 * 1000);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const auto number = localizedNumber(text, offset);
    if (number && !(leadingNumber(text) > 0.0))
        std::abort();
    if (number && *number < offset)
        std::abort();
    return 0;
}
