#pragma once
// A PDF document printed aside. The printer writes its file as it goes, so a
// document that is cancelled or fails half-way must not take the place of
// the file the user chose: the pages go into a scratch file, and only a
// finished document is then written to the chosen file by the rules of
// TargetFile (a regular file replaced once complete, a device or FIFO
// written directly). The chosen file is opened first, so that a folder that
// cannot be written is told before any page is made.
//   PdfDraft draft(chosen); draft.open(); print into draft.path(); draft.deliver()
// A draft that is not delivered leaves the chosen file as it was.
#include "documents/targetfile.h"

#include <QString>
#include <QTemporaryDir>

class PdfDraft
{
public:
    explicit PdfDraft(const QString &target, WhenNoReader whenNoReader = WhenNoReader::Fail);
    ~PdfDraft();
    PdfDraft(const PdfDraft &) = delete;
    PdfDraft &operator=(const PdfDraft &) = delete;

    // Opens the chosen file and makes the scratch file; false with the
    // system's reason in errorString().
    bool open();
    // Where the document is printed.
    QString path() const;
    // Writes the finished draft into the chosen file; false with the
    // system's reason, the chosen file as it was unless written directly.
    bool deliver();
    QString errorString() const { return m_error; }

private:
    bool fail(const QString &reason);

    QTemporaryDir m_scratch;
    TargetFile m_target;
    bool m_open = false;
    QString m_error;
};
