#pragma once
// Protocols of the archive printed into PDF files in a folder the user chose,
// as the companion's "pdf --out-dir" prints them: NAME.pdf for NAME.qvl, the
// same pages, each file replaced only by a complete document. Refused, each
// told and the others still printed: an output that is one of the inputs
// under whatever name, two inputs that would meet in one file (also by case
// alone, as on the file systems archives move to), and an input that does
// not look like a protocol file.
#include <QString>
#include <QStringList>

#include <functional>

struct PdfExportReport
{
    QStringList lines; // in the user's language: the folder, a line for each file, the failures counted
    qsizetype failures = 0;
};

// Needs a QGuiApplication for the fonts. progress is called after each file.
PdfExportReport exportProtocolsToPdf(const QStringList &inputs, const QString &folder,
    const std::function<void(qsizetype done, qsizetype total)> &progress = {});
