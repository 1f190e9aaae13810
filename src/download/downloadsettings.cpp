#include "download/downloadsettings.h"

#include "app/settingsstore.h"

QString downloadParameters()
{
    const QString secret = ReadSetting(QStringLiteral("Secret"), QString());
    if (secret.trimmed().isEmpty())
        return ReadSetting(QStringLiteral("Parameters"), QStringLiteral("19200,N,8,2"));
    return secret;
}

QString downloadPortName()
{
    return ReadSetting(QStringLiteral("ComPort"), QStringLiteral("COM1"));
}
