#include "platform/ui/TextFit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLayout>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>

namespace velloran::ui {

namespace {

// Room a list entry needs besides its text: the frame, the scroll bar, the item's margins.
int ListExtra(const QAbstractItemView* view) {
    return 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
           4 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
}

void FitList(QListWidget* list) {
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        int width = metrics.horizontalAdvance(item->text());
        if (!item->icon().isNull()) {
            width += list->iconSize().width() + 4;
        }
        widest = std::max(widest, width);
    }
    list->setMinimumWidth(std::max(list->minimumWidth(), widest + ListExtra(list)));
}

void FitCombo(QComboBox* combo) {
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const QFontMetrics metrics(combo->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
    }
    if (QAbstractItemView* view = combo->view()) {
        view->setMinimumWidth(widest + ListExtra(view));
    }
}

} // namespace

void FitToText(QWidget* window) {
    if (!window) {
        return;
    }
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        tabs->setUsesScrollButtons(false);
        tabs->setElideMode(Qt::ElideNone);
        tabs->tabBar()->setExpanding(false);
    }
    for (QTabBar* bar : window->findChildren<QTabBar*>()) {
        bar->setUsesScrollButtons(false);
        bar->setElideMode(Qt::ElideNone);
    }
    for (QListWidget* list : window->findChildren<QListWidget*>()) {
        FitList(list);
    }
    for (QComboBox* combo : window->findChildren<QComboBox*>()) {
        FitCombo(combo);
    }
    if (QLayout* layout = window->layout()) {
        layout->activate();
    }
    QSize wanted = window->sizeHint().expandedTo(window->minimumSizeHint());
    // Wrapped texts need the height their width gives them, which a window's own hint leaves
    // out.
    const QLayout* layout = window->layout();
    if (layout != nullptr && layout->hasHeightForWidth()) {
        const int width = std::max(wanted.width(), window->width());
        wanted.setHeight(std::max(wanted.height(), layout->totalHeightForWidth(width)));
    }
    window->resize(window->size().expandedTo(wanted));
}

} // namespace velloran::ui
