#pragma once
// Two date boxes, From and To, that never make a range inside out: when one
// end passes the other, the other follows. A date is typed a digit at a time,
// and its first digits make dates on the way (the "1" of "15"); the other end
// follows a typed date only once the typing is done (Enter, or the focus
// leaving the box), so that it keeps what was typed into it. A step with the
// arrow keys or a pick in the calendar moves it at once.
#include <QObject>

class QDateEdit;

class DayRange : public QObject
{
    Q_OBJECT
public:
    DayRange(QDateEdit &from, QDateEdit &to, QObject *parent = nullptr);

signals:
    // Either end changed, typing included: the range to show is the boxes'.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dayChanged(QDateEdit &box);
    void typingDone(QDateEdit &box);
    void otherEndFollows(QDateEdit &box);

    QDateEdit &m_from;
    QDateEdit &m_to;
    QDateEdit *m_typing = nullptr; // the box a date is being typed into
};
