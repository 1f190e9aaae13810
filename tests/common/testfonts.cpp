#include "common/testenv.h"

#include <QFont>
#include <QGuiApplication>

// Offscreen on Windows, Qt reads the fonts of one folder (QT_QPA_FONTDIR,
// see tests/CMakeLists.txt) and knows no aliases: a family it lacks falls
// back to whichever font comes first, whatever its pitch. Windows' own
// families are given their metric-compatible stand-ins, and the offscreen
// theme's generic names what fontconfig gives them on Linux.
void useOffscreenFontAliases()
{
#ifdef Q_OS_WIN
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return;
    const struct
    {
        const char *family;
        const char *standIn;
    } aliases[] = {
        { "Courier", "Liberation Mono" }, // Qt draws Windows' raster Courier as Courier New
        { "Courier New", "Liberation Mono" },
        { "Arial", "Liberation Sans" },
        { "Helvetica", "Liberation Sans" },
        { "Times New Roman", "Liberation Serif" },
        { "monospace", "DejaVu Sans Mono" },
        { "Sans Serif", "DejaVu Sans" },
    };
    for (const auto &alias : aliases)
        QFont::insertSubstitution(QString::fromLatin1(alias.family), QString::fromLatin1(alias.standIn));
#endif
}
