#pragma once
// The "Limit Test" pane of a method application's window 1024 by 768 pixels: every button and
// switch of the editor and every column heading of its point list shows whole, and going to
// the last button does not scroll the switches out of view.

#include "app/frame/ui/FramePanes.h"
#include "chart/limit/ui/LimitLineDlg.h"
#include "chart/limit/ui/LimitLinePane.h"
#include "platform/ui/MainFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QScrollArea>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace frametest {

inline void ExpectLimitPaneWholeAt1024(velloran::ui::MainFrame& frame, frame::FramePanes& panes) {
    frame.showNormal();
    frame.resize(1024, 768);
    QDockWidget& dock = panes.LimitTestPane();
    dock.show();
    dock.raise();
    QApplication::processEvents();
    auto* pane = dynamic_cast<CLimitLinePane*>(dock.widget());
    ASSERT_NE(pane, nullptr);
    QWidget* viewport = pane->ScrollArea()->viewport();
    const auto expectWhole = [&] {
        for (QAbstractButton* b : pane->Dialog()->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || b->parent() == nullptr ||
                qobject_cast<QTableWidget*>(b->parentWidget()) != nullptr)
                continue;
            SCOPED_TRACE(b->text().toStdString());
            const QRect r(b->mapTo(viewport, QPoint(0, 0)), b->size());
            EXPECT_GE(r.left(), 0) << "out of view on the left";
            EXPECT_LE(r.right(), viewport->width() - 1) << "cut on the right";
        }
    };
    expectWhole();
    // The point list's columns lie inside the list, each as wide as its heading.
    auto* points = pane->Dialog()->findChildren<QTableWidget*>().value(1);
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->columnCount(), 4);
    QHeaderView* header = points->horizontalHeader();
    for (int c = 1; c < 4; ++c) {
        const QString heading = points->horizontalHeaderItem(c)->text();
        SCOPED_TRACE(heading.toStdString());
        EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(heading));
        EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c),
                  points->viewport()->width());
    }
    // The last button taken: nothing moves sideways.
    const QList<QAbstractButton*> buttons = pane->Dialog()->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons) {
        if (b->isVisible() && b->text() == QStringLiteral("Apply"))
            pane->ScrollArea()->ensureWidgetVisible(b);
    }
    QApplication::processEvents();
    expectWhole();
    // The chart keeps most of the window.
    EXPECT_GT(frame.centralWidget()->width(), 1024 / 2);
}

} // namespace frametest
