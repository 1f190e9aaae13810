#pragma once
// Protocol files dropped on a window: the first local file of a drag is
// accepted and handed to `open` once the drop has ended, so that the program
// the file came from is not held up by questions and messages. (The text
// view leaves dragged files to its window.)
#include <QObject>

#include <functional>

class QWidget;

class FileDrops : public QObject
{
public:
    using Opener = std::function<void(const QString &path)>;

    // Makes window take drops; lives as long as window.
    FileDrops(QWidget &window, Opener open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_window;
    Opener m_open;
};
