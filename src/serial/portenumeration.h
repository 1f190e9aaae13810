#pragma once
// The serial ports the system reports, for the port settings dialog.
#include <QList>
#include <QString>

struct DetectedPort
{
    QString name;        // what the system calls the port: "COM9", "/dev/ttyUSB0"
    QString description; // the adapter's product name or the system's description; may be empty
    // A name that stays with the adapter when it is plugged into another
    // socket or comes back as another device (/dev/serial/by-id/usb-...);
    // empty where the system gives none.
    QString stablePath = {};

    // What is stored and handed to OpenComPort: the stable path where there is one.
    QString storedName() const { return stablePath.isEmpty() ? name : stablePath; }
};

QList<DetectedPort> detectedSerialPorts();

// The entry of `folder` that is a symbolic link to `device`; empty when none
// is. Linux's udev keeps such links in /dev/serial/by-id for USB adapters,
// named after the adapter's maker, product and serial number.
QString stablePathOf(const QString &device, const QString &folder = QStringLiteral("/dev/serial/by-id"));
