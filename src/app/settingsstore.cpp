/*
 * Reads and writes strings under the Settings group of a per-user native store, with a fresh
 * QSettings opened for each call.
 */
#include "app/settingsstore.h"

#include <QSettings>

namespace {
constexpr auto ApplicationName = "Orlo-Stelvo";
constexpr auto Section = "Settings/";

QSettings store()
{
    // Organisation and application share the program's title: on Windows this is
    // HKEY_CURRENT_USER\Software\Orlo-Stelvo\Orlo-Stelvo, elsewhere
    // ~/.config/Orlo-Stelvo/Orlo-Stelvo.conf.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, ApplicationName, ApplicationName);
}
} // namespace

QString ReadSetting(const QString &key, const QString &defaultValue)
{
    const QVariant value = store().value(Section + key);
    // A key never written yields the default; a stored value, even an empty one, is returned as
    // text.
    return value.isValid() ? value.toString() : defaultValue;
}

QString ReadSetting(const QString &key, int defaultValue)
{
    // The number becomes text first: a default of 5 is returned as "5".
    return ReadSetting(key, QString::number(defaultValue));
}

void WriteSetting(const QString &key, const QString &value)
{
    QSettings settings = store();
    settings.setValue(Section + key, value);
    // sync writes the value out at once, so the next reader's fresh QSettings finds it.
    settings.sync();
}
