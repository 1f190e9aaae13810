/*
 * Reads the parameter text first; text that cannot be read reports BadParameters with the raw text
 * and the system's device name, and otherwise the parsed parameters go to the other overload.
 */
#include "serial/portbackend.h"

std::unique_ptr<PortBackend> openPortBackend(const std::string &portName, std::string_view parameterText,
                                             BackendOpenFailure &failure)
{
    const auto parameters = parseLineParameters(parameterText);
    if (!parameters) {
        failure = {OpenFailure::BadParameters, std::string(parameterText), systemDeviceName(portName)};
        return nullptr;
    }
    return openPortBackend(portName, *parameters, failure);
}
