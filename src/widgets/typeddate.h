#pragma once
// A date box that takes a date typed as people type it, "12.01.2026" with
// the whole text selected or from its first section. QDateEdit takes dates
// a section at a time and loses them two ways: a separator typed after a
// section it had already left (the "." after "12", when the day is complete)
// skipped the next section too, and keys typed over the whole text selected
// changed nothing. Any separator typed (".", "/", "-") stands for the box's
// own, so that a habit from another language does no harm either.
class QDateEdit;

void acceptTypedDates(QDateEdit &box);
