/*
 * Reads the download's port name and line parameters from settings, preferring Secret when it
 * holds more than spaces.
 */
#include "download/downloadsettings.h"

#include "base/settingsstore.h"

QString downloadParameters()
{
    const QString secret = ReadSetting(SettingKeys::Secret);
    if (secret.trimmed().isEmpty())
        return ReadSetting(SettingKeys::DownloadParameters);
    return secret;
}

QString downloadPortName()
{
    return ReadSetting(SettingKeys::ComPort);
}
