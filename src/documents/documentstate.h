#pragma once
// The one owner of the document's state. Told what happened to the text in
// the view, it sets NoData, DataUnsaved, CurrentFile and WorkDir in AppState
// and knows what status bar panel 1 names; nothing else writes those fields.
//
//   event              NoData  DataUnsaved  CurrentFile  WorkDir        panel 1
//   started (Load)     -1      0            -            -              No data
//   loadedFromFile     0       0            the file     its folder (+) the file
//   openedAsText       0       -1           empty        its folder (+) Not saved
//   downloaded         0       -1           -            -              Not saved
//   savedAs            -       0            the file     its folder     the file
//   closed             -1      0            -            -              No data
//   edited             0 (*)   -1           -            -              Not saved after No data (*)
//   (*) only when the view holds text afterwards; "-": left as it is.
//   (+) left as it is for a file in the archive folder, which Save refuses.
#include <QObject>
#include <QString>

class DocumentState : public QObject
{
    Q_OBJECT
public:
    // What panel 1 names: a state word, or a file. The window marks a file
    // whose text was changed since (fileEdited).
    struct Panel
    {
        QString text; // "No data", "Not saved", or the file's full path
        bool isFile = false;
        bool fileEdited = false;
    };

    explicit DocumentState(QObject *parent = nullptr);

    // WorkDir between runs: read by Main at start, stored by the main
    // window's Unload.
    static void restoreWorkDir();
    static void storeWorkDir();

    void started();
    void loadedFromFile(const QString &path);
    // A file that is no protocol, opened as its text: unsaved, with no file
    // name, so that Save asks for one; the save dialog starts where it came from.
    void openedAsText(const QString &path);
    void downloaded();
    void savedAs(const QString &path);
    // Back to the state of a fresh start, so that a later Save cannot write
    // the empty view over a real protocol.
    void closed();
    // The user changed the text; hasText: the view holds text afterwards.
    // Typed text can be saved like a download.
    void edited(bool hasText);

    Panel panel() const;

signals:
    // After every event: panel 1 is to be shown anew.
    void changed();

private:
    enum class Names { Nothing, Unsaved, File };
    void name(Names names);

    Names m_names = Names::Nothing;
};
