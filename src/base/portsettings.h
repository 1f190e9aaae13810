#pragma once
// The serial port and the line parameters in force: what panel 2 shows and
// what a download opens.
#include <QString>

// "Secret" as stored when it is not blank after trimming spaces, else
// "Parameters", default "19200,N,8,2": what panel 2 shows, a download and
// the station open, and the log records.
QString lineParametersInForce();
// "ComPort", default "COM1".
QString portNameInForce();
