#pragma once
// Lines of a QPlainTextEdit that wrap at a fixed width, whatever the width of
// its viewport. Qt offers that only in QTextEdit, whose layout of a whole
// 10 MB protocol takes seconds; QPlainTextEdit lays out only what is shown.
#include <QtGlobal>

class QPlainTextEdit;

// Lays the view's lines out to `width` pixels (the document's margins
// included). QPlainTextEdit lays them out to its viewport's width again
// whenever that width changes or its wrap mode is set, so call this after
// each of those.
void setFixedWrapWidth(QPlainTextEdit &view, qreal width);
