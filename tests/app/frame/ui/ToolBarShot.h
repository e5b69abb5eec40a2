#pragma once
// A method application's tool bar as the operator sees it in a window 1024 pixels wide: read
// back from a picture of the window, every button is there in full, none behind the bar's
// extension, each with a picture of its own and its name in its tip.

#include "platform/ui/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <vector>

namespace frametest {

inline void ExpectWholeToolBarAt1024(velloran::ui::MainFrame& frame) {
    frame.showNormal();
    frame.resize(1024, 768);
    QApplication::processEvents();
    QToolBar* bar = frame.ToolBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(frame.width(), 1024);
    const QImage shot = frame.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect barRect(bar->mapTo(&frame, QPoint(0, 0)), bar->size());
    for (QToolButton* more : bar->findChildren<QToolButton*>()) {
        if (more->objectName() == QStringLiteral("qt_toolbar_ext_button")) {
            EXPECT_FALSE(more->isVisible()) << "buttons sit behind the bar's extension";
        }
    }
    // Also with every button shown (the application hides those of formats the active trace
    // does not have) the bar is narrower than the window.
    int all = 0;
    for (QAction* action : bar->actions())
        if (QWidget* button = bar->widgetForAction(action))
            all += button->sizeHint().width() + bar->layout()->spacing();
    EXPECT_LT(all, 1024 - 2 * bar->layout()->contentsMargins().left() - 16);
    std::vector<QImage> pictures;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        SCOPED_TRACE(action->toolTip().toStdString());
        EXPECT_FALSE(action->toolTip().isEmpty());
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        const QRect r(button->mapTo(&frame, QPoint(0, 0)), button->size());
        EXPECT_TRUE(barRect.contains(r)) << "the button is cut off";
        EXPECT_LE(r.right(), 1023);
        // Its picture: pixels of the button that differ from its corner, its background.
        const QImage seen = shot.copy(r);
        const QRgb corner = seen.pixel(0, 0);
        int drawn = 0;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x)
                drawn += seen.pixel(x, y) != corner;
        EXPECT_GT(drawn, seen.width() * seen.height() / 12) << "no picture on the button";
        EXPECT_LE(r.width(), 32) << "a word, not a small picture";
        for (const QImage& other : pictures)
            EXPECT_NE(other, seen) << "two buttons show the same picture";
        pictures.push_back(seen);
    }
    EXPECT_FALSE(pictures.empty());
}

} // namespace frametest
