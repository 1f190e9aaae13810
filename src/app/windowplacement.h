#pragma once
// The main window's placement between runs: the settings "MainLeft",
// "MainTop", "MainWidth" and "MainHeight", in twips.
#include <QRect>

class QWidget;

// Where the window goes at Load, in pixels: the stored placement (a value
// that is not a number gives its default), moved onto a screen that exists
// now when it lies off every screen.
QRect storedPlacement(qreal dotsPerInch);
// Stores the window's placement, unless it is minimised, maximised or full
// screen: only a window in its normal state tells where the user wants it.
void storePlacement(const QWidget &window);
