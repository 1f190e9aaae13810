/*
 * Moves the main window's placement between settings kept in twips and pixels at a given DPI.
 * storedPlacement() reads the four settings, converts them and passes the rectangle through
 * onSomeScreen(). onSomeScreen() pulls it onto the nearest screen when its probe point lies on
 * none. storePlacement() writes the position and size back, only in the normal state.
 */
#include "app/windowplacement.h"

#include "base/settingsstore.h"
#include "base/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {
// A stored placement value; one that is not a number gives the default.
int placementSetting(const SettingKey &key)
{
    bool ok = false;
    // Surrounding blanks are tolerated; an empty or non-numeric value fails toInt and falls back
    // to the setting's default.
    const int value = ReadSetting(key).trimmed().toInt(&ok);
    return ok ? value : settingDefault(key).toInt();
}

// Keeps a stored placement on a screen that exists now: a window whose
// position lies off every screen moves onto the nearest one.
QRect onSomeScreen(QRect frame)
{
    // The window counts as on a screen when the point 40 pixels right of and 10 below its top-left
    // corner lies on one; it then stays exactly as stored.
    if (QGuiApplication::screenAt(frame.topLeft() + QPoint(40, 10)))
        return frame;
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return frame;
    QScreen *nearest = screens.first();
    // The squared distance from the top-left corner to each screen's available centre is computed
    // in 64 bits. The smallest wins, and the first screen wins a tie.
    qint64 best = std::numeric_limits<qint64>::max();
    for (QScreen *screen : screens) {
        const QPoint delta = screen->availableGeometry().center() - frame.topLeft();
        const qint64 distance = qint64(delta.x()) * delta.x() + qint64(delta.y()) * delta.y();
        if (distance < best) {
            best = distance;
            nearest = screen;
        }
    }
    const QRect area = nearest->availableGeometry();
    // The left edge is kept between the area's left and its right minus the width. The max() keeps
    // the range from inverting when the window is wider than the area; the window then sits at the
    // area's left. For an area with left 0, right 1919 and width 800, left lands in 0..1119.
    frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
    frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
    return frame;
}
} // namespace

QRect storedPlacement(qreal dotsPerInch)
{
    const QRect stored(twipsToPixels(placementSetting(SettingKeys::MainLeft), dotsPerInch),
        twipsToPixels(placementSetting(SettingKeys::MainTop), dotsPerInch),
        twipsToPixels(placementSetting(SettingKeys::MainWidth), dotsPerInch),
        twipsToPixels(placementSetting(SettingKeys::MainHeight), dotsPerInch));
    return onSomeScreen(stored);
}

void storePlacement(const QWidget &window)
{
    if (window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    // The horizontal DPI is used for both axes.
    const qreal dpi = window.logicalDpiX();
    // The position comes from the frame, but the size from the widget's own width and height.
    const QPoint position = window.frameGeometry().topLeft();
    WriteSetting(SettingKeys::MainLeft, QString::number(pixelsToTwips(position.x(), dpi)));
    WriteSetting(SettingKeys::MainTop, QString::number(pixelsToTwips(position.y(), dpi)));
    WriteSetting(SettingKeys::MainWidth, QString::number(pixelsToTwips(window.width(), dpi)));
    WriteSetting(SettingKeys::MainHeight, QString::number(pixelsToTwips(window.height(), dpi)));
}
