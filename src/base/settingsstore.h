#pragma once
// The per-user settings store: application "Orlo-Stelvo", section "Settings".
// Every read goes to QSettings afresh, so a value written by one window is seen
// by the next reader anywhere; nothing is cached here. The keys and their
// defaults are in base/settingkeys.h.
#include "base/settingkeys.h"

#include <QString>

QString ReadSetting(const QString &key, const QString &defaultValue);
QString ReadSetting(const QString &key, int defaultValue);
void WriteSetting(const QString &key, const QString &value);
// Where the store lives: a file, or the registry key on Windows. Programs of
// one user that meet each other (single instance, the station's pause
// channel) meet only when they share it, so that isolated runs do not.
QString settingsLocation();
// Tests on Windows, where the store is the registry and QSettings::setPath
// does not reach, give each process its own organisation key instead of the
// program's title; empty gives the program's own.
void setSettingsOrganisationForTesting(const QString &organisation);

// The same with a key of the table and its default.
QString ReadSetting(const SettingKey &key);
void WriteSetting(const SettingKey &key, const QString &value);
