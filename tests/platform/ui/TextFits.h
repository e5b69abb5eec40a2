/*
 * Goes through the window's descendants one widget class at a time and compares the room each has
 * with the width, and for labels the height, that its font needs. Whatever does not fit is added
 * to one list as the class name and the text, so a test can expect an empty list and print the
 * rest on failure. The sizes are read as they stand, so the window must have been laid out before
 * the call.
 */
#pragma once
// The texts of a window that its present size cuts: labels, buttons, group titles, tabs,
// list and drop-down entries, edit contents. Empty when everything shows whole.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>
#include <string>
#include <vector>

namespace velloran::ui::test {

inline std::vector<std::string> CutTexts(QWidget* window) {
    std::vector<std::string> cut;
    // Gives entries such as QLabel "Channel 1", with the class name taken from the widget's meta
    // object.
    const auto report = [&](const QWidget* w, const QString& what) {
        cut.push_back(w->metaObject()->className() + std::string(" \"") + what.toStdString() +
                      "\"");
    };
    // True for a widget that would show if the window did, so the window itself need not be on
    // screen. Pages of a tab widget that are not current are hidden and skipped; to check them,
    // switch to each and call again.
    const auto shown = [&](const QWidget* w) { return w->isVisibleTo(window); };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!shown(label) || label->text().isEmpty() || !label->pixmap().isNull()) {
            continue;
        }
        // The area inside frame and margins, where the text is drawn.
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            // One pixel of slack here and in the checks below absorbs rounding.
            if (label->heightForWidth(room.width()) > room.height() + 1) {
                report(label, label->text());
            }
        } else {
            // The flag leaves the & of a shortcut out of the width, since it is not drawn. Line
            // breaks count, so the height is that of all lines.
            const QSize need = label->fontMetrics().size(Qt::TextShowMnemonic, label->text());
            if (need.width() > room.width() + 1 || need.height() > room.height() + 1) {
                report(label, label->text());
            }
        }
    }
    // Check boxes and radio buttons are abstract buttons too and are covered here. Buttons inside
    // a tab bar are part of the bar and are skipped.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!shown(button) || button->text().isEmpty() ||
            qobject_cast<QTabBar*>(button->parentWidget())) {
            continue;
        }
        // The size hint includes frame and indicator, so no extra allowance is added.
        if (button->sizeHint().width() > button->width() + 1) {
            report(button, button->text());
        }
    }
    // The 16 pixels stand for the space beside the title: a title of 90 pixels needs 106 and is
    // reported in a group 100 wide.
    for (QGroupBox* group : window->findChildren<QGroupBox*>()) {
        if (shown(group) && !group->title().isEmpty() &&
            group->fontMetrics().horizontalAdvance(group->title()) + 16 > group->width()) {
            report(group, group->title());
        }
    }
    for (QTabBar* bar : window->findChildren<QTabBar*>()) {
        if (!shown(bar)) {
            continue;
        }
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            const int need = bar->fontMetrics().horizontalAdvance(bar->tabText(i));
            // The first part catches tabs pushed past the end of the bar, the second those
            // squeezed below their text.
            if (tab.right() > bar->width() || tab.width() < need) {
                report(bar, bar->tabText(i));
            }
        }
    }
    for (QListWidget* list : window->findChildren<QListWidget*>()) {
        if (!shown(list)) {
            continue;
        }
        const int room = list->viewport()->width();
        for (int i = 0; i < list->count(); ++i) {
            const QRect item = list->visualItemRect(list->item(i));
            const int need = list->fontMetrics().horizontalAdvance(list->item(i)->text());
            // A hidden item has no valid rectangle, so it is measured against the viewport alone.
            if (need > room || (item.isValid() && item.width() < need)) {
                report(list, list->item(i)->text());
            }
        }
    }
    for (QTreeWidget* tree : window->findChildren<QTreeWidget*>()) {
        if (!shown(tree)) {
            continue;
        }
        // Two separate faults are looked for: a text wider than its column, with 8 pixels of
        // padding, and columns that together exceed the viewport. Rows below the top level are not
        // looked at.
        const int room = tree->viewport()->width();
        int right = 0;
        for (int c = 0; c < tree->columnCount(); ++c) {
            right += tree->columnWidth(c);
            const int columnWidth = tree->columnWidth(c);
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                const QString text = tree->topLevelItem(i)->text(c);
                if (tree->fontMetrics().horizontalAdvance(text) + 8 > columnWidth) {
                    report(tree, text);
                }
            }
        }
        if (right > room + 1) {
            report(tree, QStringLiteral("(columns wider than the list)"));
        }
    }
    for (QComboBox* combo : window->findChildren<QComboBox*>()) {
        if (!shown(combo)) {
            continue;
        }
        // The closed box shows its current entry; the open list shows them all.
        const int room = combo->width() - (combo->sizeHint().width() -
                                           combo->fontMetrics().horizontalAdvance(
                                               combo->currentText()));
        if (combo->fontMetrics().horizontalAdvance(combo->currentText()) > room + 1) {
            report(combo, combo->currentText());
        }
        // The open list is taken to be as wide as the box, or wider if its view has a larger
        // minimum: with a box of 100 and a minimum of 160, an entry of 150 fits.
        const int listRoom = std::max(combo->view()->minimumWidth(), combo->width());
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->fontMetrics().horizontalAdvance(combo->itemText(i)) > listRoom) {
                report(combo, combo->itemText(i));
            }
        }
    }
    // The edit inside an editable combo box is skipped, as the loop above has handled its text.
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        if (!shown(edit) || edit->text().isEmpty() ||
            qobject_cast<QComboBox*>(edit->parentWidget())) {
            continue;
        }
        if (edit->fontMetrics().horizontalAdvance(edit->text()) + 8 > edit->width()) {
            report(edit, edit->text());
        }
    }
    return cut;
}

} // namespace velloran::ui::test
