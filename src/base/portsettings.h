#pragma once
// The serial port and the line parameters in force: what panel 2 shows and
// what a download opens.
#include "base/settingkeys.h"

#include <QString>

// "Secret" as stored when it is not blank after trimming spaces, else the
// setting `parameters` with its own default: SettingKeys::Parameters for
// what the status bar shows, SettingKeys::DownloadParameters for a download.
QString lineParametersInForce(const SettingKey &parameters);
// "ComPort", default "COM1".
QString portNameInForce();
