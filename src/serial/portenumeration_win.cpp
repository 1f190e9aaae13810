// The COM ports Windows knows now: the names from the registry's SERIALCOMM
// map (every serial driver enters its ports there while they exist), with the
// adapter's friendly name from the Ports device class where there is one.
#include "serial/portenumeration.h"

#include <QCollator>
#include <QHash>

#include <algorithm>

#include <windows.h>

#include <devguid.h>
#include <setupapi.h>

namespace {
QString registryString(HKEY key, const wchar_t *name)
{
    wchar_t value[256] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(value), &size) != ERROR_SUCCESS
        || type != REG_SZ)
        return {};
    return QString::fromWCharArray(value);
}

// "COM3" -> "USB Serial Port (COM3)", for the ports of the Ports class.
QHash<QString, QString> friendlyNames()
{
    QHash<QString, QString> names;
    HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return names;
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
        HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        const QString port = registryString(key, L"PortName");
        RegCloseKey(key);
        wchar_t name[256] = {};
        if (!port.isEmpty()
            && SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, nullptr,
                                                 reinterpret_cast<BYTE *>(name), sizeof name - sizeof(wchar_t),
                                                 nullptr))
            names.insert(port.toUpper(), QString::fromWCharArray(name));
    }
    SetupDiDestroyDeviceInfoList(devices);
    return names;
}

QStringList serialCommPorts()
{
    QStringList ports;
    HKEY map = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &map)
        != ERROR_SUCCESS)
        return ports;
    for (DWORD i = 0;; ++i) {
        wchar_t device[256];
        DWORD deviceLength = 255;
        wchar_t port[64] = {};
        DWORD portSize = sizeof port - sizeof(wchar_t);
        DWORD type = 0;
        const LONG result = RegEnumValueW(map, i, device, &deviceLength, nullptr, &type,
                                          reinterpret_cast<BYTE *>(port), &portSize);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result == ERROR_SUCCESS && type == REG_SZ && port[0] != 0)
            ports.append(QString::fromWCharArray(port));
    }
    RegCloseKey(map);
    return ports;
}
} // namespace

QList<DetectedPort> detectedSerialPorts()
{
    QStringList names = serialCommPorts();
    names.removeDuplicates();
    // COM2 before COM10.
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(names.begin(), names.end(), numeric);
    const QHash<QString, QString> descriptions = friendlyNames();
    QList<DetectedPort> ports;
    for (const QString &name : std::as_const(names))
        ports.append({ name, descriptions.value(name.toUpper()) });
    return ports;
}

QString stablePathOf(const QString &, const QString &)
{
    return {}; // COM names already stay with their adapter
}
