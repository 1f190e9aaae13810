/*
 * Reads port and line parameters afresh from the settings; a blank-only Secret yields to
 * Parameters.
 */
#include "base/portsettings.h"

#include "base/settingsstore.h"

QString lineParametersInForce()
{
    const QString secret = ReadSetting(SettingKeys::Secret);
    return secret.trimmed().isEmpty() ? ReadSetting(SettingKeys::Parameters) : secret;
}

QString portNameInForce()
{
    return ReadSetting(SettingKeys::ComPort);
}
