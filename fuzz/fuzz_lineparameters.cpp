// The line parameter parser on any text: never a crash, and whatever it
// accepts is a frame the port can be asked for.
#include "serial/lineparameters.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto parameters = parseLineParameters(text);
    if (parameters && (parameters->dataBits < 5 || parameters->dataBits > 8 || parameters->baudRate == 0))
        std::abort();
    return 0;
}
