/*
 * Walks a form and every widget below it, replacing design texts that hold string-table numbers
 * with the text for that number plus the language offset. lookUp turns a design text into a table
 * number and reads the built-in table. replace calls a setter only when a text is found, so
 * unmatched texts stay as designed. localizeControl picks one rule per widget class; menus are
 * reached through the menu bar and toolbar buttons through their toolbar's actions, so no text is
 * replaced twice.
 */
#include "i18n/localizeform.h"

#include "base/appstate.h"
#include "i18n/localizenumber.h"
#include "i18n/stringtable.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QToolBar>
#include <QVariant>

namespace {

// The text that a design text's number stands for, if it names one that the
// table has.
std::optional<QString> lookUp(const QString &designText)
{
    // For example, Tag "1082" in German looks up 2082; a text that does not start with a positive
    // number looks up nothing.
    const auto number = localizedNumber(designText, appState().LangOffset);
    if (!number)
        return std::nullopt;
    // The table is read directly rather than through ResText, so a missing number skips the
    // replacement instead of throwing.
    return StringTable::builtIn().text(*number);
}

QString tagOf(const QObject &object)
{
    // A widget without the property gives an invalid QVariant and so an empty string, which names
    // no number.
    return object.property(TagProperty).toString();
}

template <typename Apply> void replace(const QString &designText, Apply apply)
{
    if (const auto text = lookUp(designText))
        apply(*text);
}

void localizeCaption(QWidget &control, const QString &text)
{
    if (auto *button = qobject_cast<QAbstractButton *>(&control))
        button->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(&control))
        group->setTitle(text);
    else if (auto *label = qobject_cast<QLabel *>(&control))
        label->setText(text);
    // Other controls have no caption: the replacement fails and is skipped.
}

void localizeMenu(QMenu &menu)
{
    for (QAction *action : menu.actions()) {
        replace(action->text(), [action](const QString &t) { action->setText(t); });
        // Submenus are followed recursively, so items at any depth are localised.
        if (QMenu *submenu = action->menu())
            localizeMenu(*submenu);
    }
}

void localizeMenuBar(QMenuBar &bar)
{
    for (QAction *action : bar.actions()) {
        replace(action->text(), [action](const QString &t) { action->setText(t); });
        if (QMenu *menu = action->menu())
            localizeMenu(*menu);
    }
}

void localizeToolBar(QToolBar &bar)
{
    // Only tool tips are replaced; toolbar action texts stay as designed.
    for (QAction *action : bar.actions())
        replace(action->toolTip(), [action](const QString &t) { action->setToolTip(t); });
}

void localizeTabBar(QTabBar &tabs)
{
    for (int i = 0; i < tabs.count(); ++i) {
        // The tab's number is read from its data; a tab without data gives an empty string and
        // keeps its text.
        replace(tabs.tabData(i).toString(), [&](const QString &t) { tabs.setTabText(i, t); });
        replace(tabs.tabToolTip(i), [&](const QString &t) { tabs.setTabToolTip(i, t); });
    }
}

void localizeHeader(QHeaderView &header)
{
    QAbstractItemModel *model = header.model();
    // A header without a model has no sections to localise.
    if (!model)
        return;
    for (int section = 0; section < header.count(); ++section) {
        const QString tag = model->headerData(section, header.orientation(), Qt::UserRole).toString();
        // The text is written with setHeaderData's default role, which leaves the number stored
        // under Qt::UserRole in place.
        replace(tag, [&](const QString &t) { model->setHeaderData(section, header.orientation(), t); });
    }
}

void localizeOther(QWidget &control)
{
    // Tag and tool tip are handled separately, so a control with only one of them still gets that
    // one.
    replace(tagOf(control), [&](const QString &t) { localizeCaption(control, t); });
    replace(control.toolTip(), [&](const QString &t) { control.setToolTip(t); });
}

// A toolbar's buttons belong to the toolbar's rule, not to the rule for other
// controls, so that their tool tips are handled once, through their actions.
bool isPartOfToolBar(const QWidget &control)
{
    return qobject_cast<const QToolBar *>(control.parentWidget()) != nullptr
        && !qobject_cast<const QToolBar *>(&control);
}

void localizeControl(QWidget &control)
{
    // QLabel is tested first, so a label only has its Tag replaced and its tool tip is left alone.
    if (auto *label = qobject_cast<QLabel *>(&control))
        replace(tagOf(*label), [label](const QString &t) { label->setText(t); });
    else if (auto *bar = qobject_cast<QMenuBar *>(&control))
        localizeMenuBar(*bar);
    else if (auto *tabs = qobject_cast<QTabBar *>(&control))
        localizeTabBar(*tabs);
    else if (auto *toolBar = qobject_cast<QToolBar *>(&control))
        localizeToolBar(*toolBar);
    else if (auto *header = qobject_cast<QHeaderView *>(&control))
        localizeHeader(*header);
    else if (qobject_cast<QMenu *>(&control))
        return; // menus are reached through the menu bar
    else if (!isPartOfToolBar(control))
        localizeOther(control);
}

} // namespace

void LocalizeForm(QWidget &form)
{
    // findChildren does not include the form itself, so the form's own Tag is handled here as its
    // title.
    replace(tagOf(form), [&](const QString &t) { form.setWindowTitle(t); });
    // findChildren walks the whole tree, so controls inside frames are included.
    const QList<QWidget *> controls = form.findChildren<QWidget *>();
    for (QWidget *control : controls)
        localizeControl(*control);
}
