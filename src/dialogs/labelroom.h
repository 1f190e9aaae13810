#pragma once
// The settings dialogs were laid out for "MS Sans Serif". With a wider
// substitute font, or a longer translation, a label in front of a field would
// run under the field and be hidden. Before such a window is shown, the fields
// move right by just as much as the longest label needs and the window grows
// by as much; when everything fits, the design stays untouched.
#include <QList>

class QLabel;
class QWidget;

struct LabelledField
{
    QLabel *label = nullptr;
    QWidget *field = nullptr;
};

// Gap kept between a label's text and its field, in pixels.
inline constexpr int LabelGap = 4;

// Widens each label to its whole text, then makes room as above; centred
// controls (the OK button) move by half the growth to stay centred. Returns
// the growth in pixels.
int makeRoomForLabels(QWidget &window, const QList<LabelledField> &rows, const QList<QWidget *> &centred = {});

// A label drawn from the top of a box lower than its field sits above the
// field's text: each label takes at least its field's height, centred on it,
// and draws its text in its middle.
void centreLabelsOnFields(const QList<LabelledField> &rows);

// A control designed lower than its text (an option button of 13 pixels cuts
// the descenders of the desktop's font) grows to the height of its size hint,
// about its middle.
void makeRoomForTextHeight(QWidget &control);
