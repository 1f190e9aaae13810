/*
 * Builds the header and footer texts from string-table labels, the company details in the settings
 * and the system locale's short date format; storedPageHeader reads the settings on each call, so
 * every page's header follows the current details.
 */
#include "printing/pagetexts.h"

#include "base/settingsstore.h"
#include "i18n/stringtable.h"

#include <QLocale>

namespace {
const QString Separator = QStringLiteral(" - ");
}

QString makerLine()
{
    return QStringLiteral("Orlo-Stelvo - Ferrovel Schweisssysteme AG, Kesselweg 214, 79120 Almental, Germany - ");
}

QString pageHeader(const QString &companyName, const QString &companyNote, QDate date)
{
    return companyName + Separator + companyNote + Separator + ResText(1073) + QLatin1Char(' ')
        + QLocale::system().toString(date, QLocale::ShortFormat);
}

QString storedPageHeader(QDate date)
{
    return pageHeader(ReadSetting(SettingKeys::CpyName), ReadSetting(SettingKeys::CpyAdd), date);
}

QString pageFooter(int pageNumber)
{
    // The page number is plain decimal without padding, so page 12 ends the footer with the label,
    // a space and "12".
    return makerLine() + ResText(1074) + QLatin1Char(' ') + QString::number(pageNumber);
}
