#pragma once
// Every key of the settings store, with the value its readers get while the
// key is absent. Nothing else in the program spells a key.
//
//   key             default                 written by / read by
//   WorkDir         the program's directory main window Unload / Main
//                   where it is writable,
//                   else the documents
//   MainLeft..      1000, 1000, 6500, 6500  main window Unload / Load (twips)
//   ComPort         "COM1"                  port settings / panel 2, Download
//   Parameters      "19200,N,8,2"           port settings / panel 2, port settings,
//                                           Download, station
//   Secret          ""                      override dialog / panel 2, Download
//   CpyName, CpyAdd ""                      company details / page header
//   ArchiveFolder   "" (no archive)         archive settings / Download
//   ArchiveHeads/.. "" (none yet)           archive log append / verify (one per folder)
//   ArchiveHead     "" (none yet)           earlier versions' single head / verify
#include <QString>

struct SettingKey
{
    const char *name;
    // Null where the default is known only at run time (WorkDir).
    const char *defaultText;
};

namespace SettingKeys {
inline constexpr SettingKey WorkDir { "WorkDir", nullptr };
inline constexpr SettingKey MainLeft { "MainLeft", "1000" };
inline constexpr SettingKey MainTop { "MainTop", "1000" };
inline constexpr SettingKey MainWidth { "MainWidth", "6500" };
inline constexpr SettingKey MainHeight { "MainHeight", "6500" };
inline constexpr SettingKey ComPort { "ComPort", "COM1" };
// One default for every reader, the one downloads have always run with: what
// the screen shows is what the line uses and the log records.
inline constexpr SettingKey Parameters { "Parameters", "19200,N,8,2" };
inline constexpr SettingKey Secret { "Secret", "" };
inline constexpr SettingKey CpyName { "CpyName", "" };
inline constexpr SettingKey CpyAdd { "CpyAdd", "" };
inline constexpr SettingKey ArchiveFolder { "ArchiveFolder", "" };
// A group: for each archive folder, named by a hash of its identity, the
// newest chain value this computer wrote to its log, and the folder's path.
inline constexpr SettingKey ArchiveHeads { "ArchiveHeads", "" };
// The one head that earlier versions kept, whatever folder they wrote to.
inline constexpr SettingKey ArchiveHead { "ArchiveHead", "" };
} // namespace SettingKeys

// The key's default: its text in the table, or for WorkDir
// AppPaths::fileDialogDir().
QString settingDefault(const SettingKey &key);
