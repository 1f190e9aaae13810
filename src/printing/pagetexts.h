#pragma once
// The texts printed at the top and bottom of every page.
#include <QDate>
#include <QString>

// Opens every footer: names the product and its maker, 84 characters long,
// ending in " - ".
QString makerLine();

// Company name, " - ", company note, " - ", the date label, " ", the date in
// the system's short format. Empty details keep both separators.
QString pageHeader(const QString &companyName, const QString &companyNote, QDate date);
// The header from the stored company details, read afresh.
QString storedPageHeader(QDate date);

// The maker line, the page label, " ", the page number.
QString pageFooter(int pageNumber);
