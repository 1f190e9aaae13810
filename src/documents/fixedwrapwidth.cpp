#include "documents/fixedwrapwidth.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>

// QPlainTextDocumentLayout wraps its lines at the width set by its private
// setTextWidth(), which only QPlainTextEdit calls, with its viewport's width.
// An explicit instantiation may name a private member; the one below hands
// out that setter. Qt promises nothing about private members: this was
// verified with the Qt versions below, 6.4 (the newest at hand), and
// tests/documents/tst_protocolview shows a change as lines that wrap at the
// view's edge. Widen the range only once that test passes with the new one.
#if QT_VERSION < QT_VERSION_CHECK(6, 4, 0) || QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#error "Fixed wrap width: verified with Qt 6.4 only; check setTextWidth, run tst_protocolview"
#endif

namespace {
using SetTextWidth = void (QPlainTextDocumentLayout::*)(qreal);
SetTextWidth setTextWidthMember();
template <SetTextWidth Member> struct TextWidthAccess
{
    friend SetTextWidth setTextWidthMember() { return Member; }
};
template struct TextWidthAccess<&QPlainTextDocumentLayout::setTextWidth>;
} // namespace

void setFixedWrapWidth(QPlainTextEdit &view, qreal width)
{
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(view.document()->documentLayout());
    if (layout)
        (layout->*setTextWidthMember())(width);
}
