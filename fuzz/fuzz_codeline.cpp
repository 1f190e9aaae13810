// CodeLine on any bytes: same length, and applied twice it gives the line
// back, for every byte value at every key position.
#include "documents/codeline.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray line(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray scrambled = CodeLine(line, -1);
    if (scrambled.size() != line.size() || CodeLine(scrambled, -1) != line || CodeLine(line, 0) != line)
        std::abort();
    return 0;
}
