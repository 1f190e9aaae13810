#pragma once
// Which port a download opens, and with which line parameters.
#include <QString>

// "Secret" as stored when it holds more than spaces, else "Parameters"
// (default "19200,N,8,2", the download's own default).
QString downloadParameters();
// "ComPort", default "COM1".
QString downloadPortName();
