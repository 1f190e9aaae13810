#pragma once
// The text view: plain text in a fixed-pitch font, with the operations every
// text transfer relies on. Files are read and written in Windows-1252, lines
// separated by CR LF. Edits in the view change no document flag.
#include <QPlainTextEdit>

class ProtocolView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ProtocolView(QWidget *parent = nullptr);

    // Lines wrap at this distance from the left edge, in pixels, whatever the
    // width of the window.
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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyRightMargin();

    int m_rightMargin = 0;
};
