#pragma once
// The font the settings dialogs are designed with.
#include <QFont>

inline constexpr qreal DesignPointSize = 9.75;

// "MS Sans Serif" where the system has it, otherwise the desktop's own
// sans-serif font; either at the given size.
QFont designFont(qreal pointSize = DesignPointSize);
