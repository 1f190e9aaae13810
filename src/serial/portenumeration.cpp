/*
 * Lists Qt's available serial ports, pairing each device with the link in the stable-name folder
 * that resolves to the same file. Comparing canonical paths matches a link however many links lie
 * in between.
 */
#include "serial/portenumeration.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

QList<DetectedPort> detectedSerialPorts()
{
    QList<DetectedPort> ports;
    const QList<QSerialPortInfo> available = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : available) {
        const QString device = info.systemLocation();
        ports.append({ device, info.description(), stablePathOf(device) });
    }
    return ports;
}

QString stablePathOf(const QString &device, const QString &folder)
{
    // Empty when the device does not exist, so nothing is matched against it.
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return {};
    // System is needed because the links lead to device nodes, not regular files; name order makes
    // the choice repeatable when several links lead to one device.
    const QFileInfoList links = QDir(folder).entryInfoList(QDir::System | QDir::Files, QDir::Name);
    for (const QFileInfo &link : links) {
        if (link.isSymLink() && link.canonicalFilePath() == target)
            return link.absoluteFilePath();
    }
    return {};
}
