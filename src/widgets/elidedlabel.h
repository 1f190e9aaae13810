#pragma once
// A status bar label whose text has three parts: a head and a tail that are
// always shown whole, and a middle that is shortened in its middle when the
// room is short (a folder between the state word and the file's name, a port
// name before its parameters). The whole text is its tool tip. Below the room
// that head and tail need, the whole text is cut at its end.
#include <QLabel>

class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &head, const QString &middle, const QString &tail);
    QString fullText() const { return m_head + m_middle + m_tail; }

    // The width that shows the whole text, and the width that shows head and
    // tail whole with the middle shortened to an ellipsis.
    int fullWidth() const;
    int essentialWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showElided();
    int chrome() const;

    QString m_head, m_middle, m_tail;
};
