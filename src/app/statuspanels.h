#pragma once
// The two panels of the status bar in one row: panel 1 (the document state or
// file) on the left, panel 2 (port and parameters) on the right. When both
// texts do not fit, each keeps its head and tail whole and the two shortenable
// middles (a folder, a port name) share the room that is left evenly; when
// not even the heads and tails fit, panel 1 keeps its own and panel 2 gives way.
#include "documents/documentstate.h"

#include <QWidget>

class ElidedLabel;

class StatusPanels : public QWidget
{
    Q_OBJECT
public:
    explicit StatusPanels(QWidget *parent = nullptr);

    // Panel 1: a state word whole; a file with its name whole and its folder
    // shortened, marked "not saved" while its text was changed since.
    void showDocument(const DocumentState::Panel &panel);
    // Each text in three parts; only the middle is shortened (see ElidedLabel).
    void setDocument(const QString &head, const QString &middle, const QString &tail);
    void setPort(const QString &head, const QString &middle, const QString &tail);
    QString documentText() const;
    QString portText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int spacing() const;
    void arrange();

    ElidedLabel *m_document = nullptr;
    ElidedLabel *m_port = nullptr;
};
