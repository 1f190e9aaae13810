/*
 * Builds the two lists' items: the fixed entries first, detected ports merged in, and a stored
 * value that matches no item appended last. indexOf compares only stored values, so it decides
 * both whether a detected port is already listed and whether the stored value needs adding.
 */
#include "dialogs/portchoices.h"

namespace {

QString describedName(const DetectedPort &port)
{
    // An empty description, or one that repeats the name, shows the bare name.
    if (port.description.isEmpty() || port.description == port.name)
        return port.name;
    return port.name + QStringLiteral(" \u2013 ") + port.description;
}

// The fixed item that a detected device is, or -1 when it is another port.
qsizetype fixedPortIndex(const QString &device, PortNaming naming)
{
    const QStringList &fixed = PortChoices::fixedPorts();
    if (naming == PortNaming::Windows)
        return fixed.indexOf(device.toUpper());
    static const QString ttyS = QStringLiteral("/dev/ttyS");
    if (!device.startsWith(ttyS))
        return -1;
    bool isNumber = false;
    const int number = device.mid(ttyS.size()).toInt(&isNumber);
    // "/dev/ttyS2" gives 2, the item "COM3"; "/dev/ttyS9" and "/dev/ttySx" give -1 and are listed
    // as ports of their own.
    return isNumber && number >= 0 && number < fixed.size() ? number : -1;
}

void appendUnlisted(QList<ChoiceItem> &items, const QString &stored)
{
    if (PortChoices::indexOf(items, stored) < 0)
        items.append({stored, stored});
}

} // namespace

PortNaming PortChoices::hostNaming()
{
#ifdef Q_OS_WIN
    return PortNaming::Windows;
#else
    return PortNaming::Unix;
#endif
}

const QStringList &PortChoices::fixedPorts()
{
    static const QStringList ports{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};
    return ports;
}

const QStringList &PortChoices::fixedParameters()
{
    static const QStringList parameters{"19200,N,8,1", "1200,N,8,2", "19200,N,8,2", "1200,N,8,1", "2400,O,8,1"};
    return parameters;
}

QList<ChoiceItem> PortChoices::ports(const QList<DetectedPort> &detected, const QString &stored, PortNaming naming)
{
    QList<ChoiceItem> items;
    for (const QString &name : fixedPorts())
        items.append({name, name});
    for (const DetectedPort &port : detected) {
        const qsizetype fixed = fixedPortIndex(port.name, naming);
        // A fixed item keeps its value "COMn"; only its shown text gains the description.
        if (fixed >= 0) {
            // Tells the user which of the fixed ports an adapter is.
            items[fixed].text = describedName({items[fixed].value, port.description});
        } else if (indexOf(items, port.storedName()) < 0) {
            // Shown by its device name, stored by the name that survives a replug.
            items.append({describedName(port), port.storedName()});
        }
    }
    // Added after the detected ports, so a detected port storing the same value is matched first.
    appendUnlisted(items, stored);
    return items;
}

QList<ChoiceItem> PortChoices::parameters(const QString &stored)
{
    QList<ChoiceItem> items;
    for (const QString &parameters : fixedParameters())
        items.append({parameters, parameters});
    appendUnlisted(items, stored);
    return items;
}

qsizetype PortChoices::indexOf(const QList<ChoiceItem> &items, const QString &value)
{
    // The first item with that value wins.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].value == value)
            return i;
    }
    return -1;
}
