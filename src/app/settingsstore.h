#pragma once
// The per-user settings store: application "Orlo-Stelvo", section "Settings".
// Every read goes to QSettings afresh, so a value written by one window is seen
// by the next reader anywhere; nothing is cached here.
#include <QString>

QString ReadSetting(const QString &key, const QString &defaultValue);
QString ReadSetting(const QString &key, int defaultValue);
void WriteSetting(const QString &key, const QString &value);
