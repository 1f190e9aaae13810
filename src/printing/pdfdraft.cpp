/*
 * Ties a scratch directory to the chosen target: open checks both, the printer writes into path(),
 * and deliver copies the draft into the target in blocks, then commits it. m_open means the target
 * is open and not yet committed, so fail and the destructor cancel it only then.
 */
#include "printing/pdfdraft.h"

#include <QFile>

namespace {
constexpr qint64 BlockSize = 1 << 20;
}

PdfDraft::PdfDraft(const QString &target, WhenNoReader whenNoReader)
    : m_target(target, whenNoReader)
{
}

PdfDraft::~PdfDraft()
{
    if (m_open)
        m_target.cancel();
}

bool PdfDraft::fail(const QString &reason)
{
    m_error = reason;
    if (m_open)
        m_target.cancel();
    m_open = false;
    return false;
}

bool PdfDraft::open()
{
    if (!m_scratch.isValid())
        return fail(m_scratch.errorString());
    if (!m_target.open())
        return fail(m_target.errorString());
    m_open = true;
    return true;
}

QString PdfDraft::path() const
{
    return m_scratch.filePath(QStringLiteral("draft.pdf"));
}

bool PdfDraft::deliver()
{
    QFile draft(path());
    if (!draft.open(QIODevice::ReadOnly))
        return fail(draft.errorString());
    while (!draft.atEnd()) {
        const QByteArray block = draft.read(BlockSize);
        if (draft.error() != QFileDevice::NoError)
            return fail(draft.errorString());
        if (!m_target.write(block))
            return fail(m_target.errorString());
    }
    // Cleared before the commit, so a failed commit is not cancelled afterwards by fail or by the
    // destructor.
    m_open = false;
    if (!m_target.commit())
        return fail(m_target.errorString());
    return true;
}
