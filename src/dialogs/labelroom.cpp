/*
 * Widens each label to its text, then moves the fields and centred controls right and grows the
 * window by the largest shortfall; separately, labels are stretched and centred vertically on
 * their fields. centreLabelsOnFields keeps each label's x and width, so a width set by
 * makeRoomForLabels stays.
 */
#include "dialogs/labelroom.h"

#include <QLabel>
#include <QWidget>

int makeRoomForLabels(QWidget &window, const QList<LabelledField> &rows, const QList<QWidget *> &centred)
{
    int growth = 0;
    for (const LabelledField &row : rows) {
        const int textWidth = row.label->sizeHint().width();
        if (row.label->width() < textWidth)
            row.label->resize(textWidth, row.label->height());
        // Shortfall of one row: a label at x 8 with 60 pixels of text and its field at x 64 gives
        // 8 + 60 + 4 - 64 = 8, so every field moves 8 pixels.
        growth = qMax(growth, row.label->x() + textWidth + LabelGap - row.field->x());
    }
    if (growth <= 0)
        return 0;
    for (const LabelledField &row : rows)
        row.field->move(row.field->x() + growth, row.field->y());
    for (QWidget *control : centred)
        control->move(control->x() + growth / 2, control->y());
    window.resize(window.width() + growth, window.height());
    return growth;
}

void centreLabelsOnFields(const QList<LabelledField> &rows)
{
    for (const LabelledField &row : rows) {
        QLabel &label = *row.label;
        const int height = qMax(row.field->height(), label.sizeHint().height());
        // A 20-pixel field and a 13-pixel label hint give a 20-pixel label at the field's top; a
        // 24-pixel hint starts the label 2 pixels above the field.
        const int top = row.field->y() + (row.field->height() - height) / 2;
        label.setGeometry(label.x(), top, label.width(), height);
        label.setAlignment((label.alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    }
}

void makeRoomForTextHeight(QWidget &control)
{
    const int height = control.sizeHint().height();
    if (control.height() >= height)
        return;
    // A 13-pixel control with a 17-pixel hint moves up 2 and ends 2 lower, keeping its middle.
    const int top = control.y() - (height - control.height()) / 2;
    control.setGeometry(control.x(), top, control.width(), height);
}
