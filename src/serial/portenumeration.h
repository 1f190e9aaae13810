#pragma once
// The serial ports the system reports, for the port settings dialog.
#include <QList>
#include <QString>

struct DetectedPort
{
    QString name;        // what is stored and handed to OpenComPort: "COM9", "/dev/ttyUSB0"
    QString description; // the adapter's product name or the system's description; may be empty
};

QList<DetectedPort> detectedSerialPorts();
