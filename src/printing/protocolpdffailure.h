#pragma once
// How a protocol that could not be printed into a PDF file is told, in the
// user's language.
#include "printing/protocolpdf.h"

#include <QString>

// `shown` gives a path as the user reads it.
QString protocolPdfFailure(const ProtocolPdfResult &result, QString (*shown)(const QString &path));
