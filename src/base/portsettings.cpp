#include "base/portsettings.h"

#include "base/settingsstore.h"

QString lineParametersInForce(const SettingKey &parameters)
{
    const QString secret = ReadSetting(SettingKeys::Secret);
    return secret.trimmed().isEmpty() ? ReadSetting(parameters) : secret;
}

QString portNameInForce()
{
    return ReadSetting(SettingKeys::ComPort);
}
