#pragma once
// A status bar label that shortens a text too long for its room in the
// middle, so that both ends (the start of a path and the file's name) stay
// visible; the whole text is its tool tip. It never asks for more room than
// it has, so the panels beside it keep theirs.
#include <QLabel>

class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_fullText; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showElided();

    QString m_fullText;
};
