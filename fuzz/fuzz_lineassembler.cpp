// Line assembly on any byte stream: never a crash, and the working file it
// writes always consists of CR LF-ended lines holding nothing below 32 but a
// form feed, which stands alone on its page-break line.
#include "documents/workingfile.h"
#include "download/lineassembler.h"

#include <QBuffer>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray output;
    QBuffer device(&output);
    device.open(QIODevice::WriteOnly);
    LineWriter writer(device);
    LineAssembler assembler(writer);
    assembler.start();
    for (size_t i = 0; i < size; ++i)
        assembler.feed(data[i]);
    assembler.finish();

    if (!output.isEmpty() && !output.endsWith("\r\n"))
        std::abort();
    for (const QByteArray &line : output.split('\n')) {
        if (line.isEmpty())
            continue; // after the last line end
        if (!line.endsWith('\r'))
            std::abort(); // an LF that does not end a CR LF
        const QByteArray text = line.chopped(1);
        if (text.contains(char(12)) && text != QByteArray(1, char(12)))
            std::abort();
        for (const char c : text) {
            if (static_cast<unsigned char>(c) < 32 && c != 12)
                std::abort();
        }
    }
    return 0;
}
