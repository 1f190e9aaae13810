#pragma once
// What a document command may change: the flags, file and directory of the
// run, panel 1 and the view's text. Tests compare it before and after.
#include "app/frmmain.h"
#include "base/appstate.h"
#include "documents/protocolview.h"

#include <QString>

struct DocumentSnapshot
{
    Flag NoData;
    Flag DataUnsaved;
    QString CurrentFile;
    QString WorkDir;
    QString panel;
    QString text;
    bool operator==(const DocumentSnapshot &) const = default;
};

inline DocumentSnapshot documentSnapshot(frmMain &window)
{
    const AppState &s = appState();
    return { s.NoData, s.DataUnsaved, s.CurrentFile, s.WorkDir, window.documentPanel(), window.textView().wholeText() };
}
