#include "dialogs/dialogfont.h"

#include <QFontDatabase>
#include <QStringList>

QFont designFont(qreal pointSize)
{
    static const QString designFamily = QStringLiteral("MS Sans Serif");
    // Asking for a family the system lacks would let the font matcher pick any
    // substitute; the desktop's font is the predictable fallback.
    QFont font = QFontDatabase::families().contains(designFamily, Qt::CaseInsensitive)
                     ? QFont(designFamily)
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(pointSize);
    return font;
}
