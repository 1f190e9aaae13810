#pragma once
// The program's windows in the order they were opened, for the main window's
// Unload, which closes them last opened first. (Qt lists its top-level
// windows in no defined order.) A window shown again counts as opened anew.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class WindowOrder : public QObject
{
    Q_OBJECT
public:
    // Watches every window shown from now on; needs the application object.
    explicit WindowOrder(QObject *parent = nullptr);

    // The windows still open, the one opened last first.
    QList<QWidget *> openLastFirst() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> m_opened; // oldest first
};
