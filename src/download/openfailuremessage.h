#pragma once
// What the user is told when the port cannot be opened for a download.
#include "serial/serialinit.h"

#include <QString>

QString openFailureMessage(const OpenError &error, const QString &portName, const QString &parameters);
