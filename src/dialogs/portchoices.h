#pragma once
// The items of the two lists in the port settings dialog. Each item shows a
// text and stores a value: a detected adapter shows its description next to
// its name, but only the bare name is stored and handed to OpenComPort; for a
// USB adapter with a stable path (/dev/serial/by-id/...) that path, so that
// the setting still finds the adapter after a replug into another socket.
#include "serial/portenumeration.h"

#include <QList>
#include <QString>
#include <QStringList>

struct ChoiceItem
{
    QString text;  // what the list shows
    QString value; // what is stored when the item is chosen

    friend bool operator==(const ChoiceItem &, const ChoiceItem &) = default;
};

// How the system names serial devices: on Windows "COM1" is the device itself;
// elsewhere the serial layer maps "COM1" to "COM8" onto /dev/ttyS0 to /dev/ttyS7.
enum class PortNaming { Windows, Unix };

class PortChoices
{
public:
    static PortNaming hostNaming();

    // "COM1" to "COM8", then every detected port that is not one of them.
    // A stored value found nowhere in the list is added at its end, so that
    // the dialog shows it and leaving the list keeps it (also a device name
    // stored before its adapter was offered by its stable path).
    static QList<ChoiceItem> ports(const QList<DetectedPort> &detected, const QString &stored,
                                   PortNaming naming = hostNaming());
    // The offered line parameter strings, and likewise a stored one not among them.
    static QList<ChoiceItem> parameters(const QString &stored);

    static const QStringList &fixedPorts();
    static const QStringList &fixedParameters();

    // The position of the item storing value, or -1.
    static qsizetype indexOf(const QList<ChoiceItem> &items, const QString &value);
};
