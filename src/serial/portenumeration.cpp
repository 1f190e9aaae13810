#include "serial/portenumeration.h"

#include <QSerialPortInfo>

QList<DetectedPort> detectedSerialPorts()
{
    QList<DetectedPort> ports;
    const QList<QSerialPortInfo> available = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : available) {
#ifdef Q_OS_WIN
        const QString name = info.portName();
#else
        const QString name = info.systemLocation();
#endif
        ports.append({name, info.description()});
    }
    return ports;
}
