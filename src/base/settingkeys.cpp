/*
 * Supplies a key's default, computing it on each call when the table gives none.
 */
#include "base/settingkeys.h"

#include "base/apppaths.h"

QString settingDefault(const SettingKey &key)
{
    return key.defaultText ? QString::fromLatin1(key.defaultText) : AppPaths::fileDialogDir();
}
