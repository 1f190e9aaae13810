// A console check of the port code alone, without Qt, for trying a real
// adapter on a machine where the program's own build is not at hand:
//   serialcheck PORT PARAMETERS [POLLS]
// opens the port, sends up to POLLS poll bytes (17, default 50) 125 ms
// apart until the controller answers with a byte other than 34 ("busy"),
// then prints every byte received until the line has been silent for 3 s.
// Exit code 0 when bytes came.
#include "serial/portbackend.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char *failureName(OpenFailure kind)
{
    switch (kind) {
    case OpenFailure::NoSuchPort:
        return "no such port";
    case OpenFailure::Busy:
        return "port busy";
    case OpenFailure::PermissionDenied:
        return "permission denied";
    case OpenFailure::BadParameters:
        return "bad line parameters";
    case OpenFailure::Other:
    case OpenFailure::None:
        break;
    }
    return "cannot open";
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PORT PARAMETERS [POLLS]\n", argv[0]);
        return 2;
    }
    const auto parameters = parseLineParameters(argv[2]);
    if (!parameters) {
        std::fprintf(stderr, "%s: bad line parameters\n", argv[2]);
        return 2;
    }
    const int polls = argc > 3 ? std::atoi(argv[3]) : 50;

    BackendOpenFailure failure;
    const auto port = openPortBackend(argv[1], *parameters, failure);
    if (!port) {
        std::fprintf(stderr, "%s: %s: %s\n", failure.device.c_str(), failureName(failure.kind), failure.detail.c_str());
        return 1;
    }

    std::uint8_t byte = 0;
    port->setReadTimeout(125);
    ReadResult result = ReadResult::TimedOut;
    for (int poll = 0; poll < polls; ++poll) {
        port->writeByte(17);
        result = port->readByte(byte);
        if (result == ReadResult::DeviceGone || (result == ReadResult::Byte && byte != 34))
            break;
        result = ReadResult::TimedOut;
    }
    long received = 0;
    port->setReadTimeout(3000);
    while (result == ReadResult::Byte) {
        std::printf("%02x%c", byte, ++received % 16 ? ' ' : '\n');
        result = port->readByte(byte);
    }
    std::printf("\n%ld bytes%s\n", received, result == ReadResult::DeviceGone ? ", then the device went away" : "");
    return received > 0 ? 0 : 1;
}
