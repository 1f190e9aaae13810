#pragma once
// Fills a window's texts from the string table. Windows are designed with
// string-table numbers where their texts go: a dynamic "Tag" property on the
// window and its controls, a menu item's own text, a tool tip. LocalizeForm
// replaces every such number by its text in the language in force.
//
// Kinds, as the design names them, and what is localised:
//   window       Tag -> title
//   "Label"      QLabel: Tag -> text
//   "Menu"       every QAction reachable from the menu bar: text -> text
//   "TabStrip"   QTabBar: each tab's data (its Tag) -> text, tool tip -> tool tip
//   "Toolbar"    QToolBar: each action's tool tip -> tool tip
//   "ListView"   QHeaderView: each section's Tag (header data, Qt::UserRole) -> text
//   other        Tag -> text/title, then tool tip -> tool tip
// Any failure (no such property, no text for the number) costs only the one
// replacement and is not reported.
class QWidget;

inline constexpr char TagProperty[] = "Tag";

void LocalizeForm(QWidget &form);
