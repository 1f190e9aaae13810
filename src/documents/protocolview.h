#pragma once
// The text view: plain text in a fixed-pitch font, with the operations every
// text transfer relies on. Files are read and written in Windows-1252, lines
// separated by CR LF. It tells apart the user's edits (typing, paste, cut,
// drop, undo, redo), which it announces by edited(), from loading and clearing.
#include <QPlainTextEdit>
#include <utility>

class ProtocolView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ProtocolView(QWidget *parent = nullptr);

    // Lines wrap at this distance from the left edge, in pixels, whatever the
    // width of the window; a narrower view scrolls sideways.
    void setRightMargin(int pixels);
    int rightMargin() const { return m_rightMargin; }

    // The whole content becomes the file's text; false when it cannot be read.
    bool loadFromFile(const QString &path, QString *error = nullptr);
    // The whole content, lines separated by CR LF, nothing after the last one.
    QByteArray contentBytes(std::optional<qsizetype> *firstUnencodable = nullptr) const;
    bool saveToFile(const QString &path, QString *error = nullptr) const;

    // Lines separated by CR LF.
    QString wholeText() const;
    qsizetype selectionLength() const;
    QString selectedText() const;
    // Selects what a search found. Such a selection is no choice of the
    // user's until the user changes it with the mouse or the keys.
    void selectFound(const QTextCursor &found);
    // Whether the user made the selection there is: false for none, and for
    // the one a search made.
    bool hasOwnSelection() const;

    // The positions of the characters in the lines in sight, from the start
    // of the first one to the end of the last one.
    std::pair<int, int> visibleRange() const;

signals:
    // The user changed the text; loading a file and clearing are no edits.
    void edited();
    // "Find…" was picked in the view's context menu.
    void findRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Files dragged onto the view are left to the window, which opens them.
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void applyRightMargin();
    void noticeChange(int position, int removed, int added);
    void noticeSelectionChange();

    int m_rightMargin = 0;
    bool m_selectionFound = false;
    bool m_selectingFound = false;
};
