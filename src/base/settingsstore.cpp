#include "base/settingsstore.h"

#include <QSettings>

namespace {
constexpr auto ApplicationName = "Orlo-Stelvo";
constexpr auto Section = "Settings/";

QString &organisationForTesting()
{
    static QString organisation;
    return organisation;
}

QSettings store()
{
    // Organisation and application share the program's title: on Windows this is
    // HKEY_CURRENT_USER\Software\Orlo-Stelvo\Orlo-Stelvo, elsewhere
    // ~/.config/Orlo-Stelvo/Orlo-Stelvo.conf.
    const QString organisation
        = organisationForTesting().isEmpty() ? QString::fromLatin1(ApplicationName) : organisationForTesting();
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, organisation, QString::fromLatin1(ApplicationName));
}
} // namespace

void setSettingsOrganisationForTesting(const QString &organisation)
{
    organisationForTesting() = organisation;
}

QString settingsLocation()
{
    return store().fileName();
}

QString ReadSetting(const QString &key, const QString &defaultValue)
{
    // Only text is ours. A hand-edited file may hold a comma outside quotes,
    // which reads as a list; a damaged one may hold values of any other kind,
    // which would read as empty text, so they give the default.
    const QVariant value = store().value(Section + key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        return value.toStringList().join(QLatin1Char(','));
    default:
        return defaultValue;
    }
}

QString ReadSetting(const QString &key, int defaultValue)
{
    return ReadSetting(key, QString::number(defaultValue));
}

void WriteSetting(const QString &key, const QString &value)
{
    QSettings settings = store();
    settings.setValue(Section + key, value);
    settings.sync();
}

QString ReadSetting(const SettingKey &key)
{
    return ReadSetting(QString::fromLatin1(key.name), settingDefault(key));
}

void WriteSetting(const SettingKey &key, const QString &value)
{
    WriteSetting(QString::fromLatin1(key.name), value);
}
