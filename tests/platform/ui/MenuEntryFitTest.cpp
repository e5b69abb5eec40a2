#include "platform/ui/MenuEntryFit.h"

#include "tests/platform/ui/QtTestSupport.h"

#include <QFontMetrics>
#include <QMenu>
#include <gtest/gtest.h>

namespace menuentryfit {

// The text the menu shows: '&' marks taken out, "&&" shown as one '&'.
QString Shown(const QString& label) {
    QString shown;
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == u'&' && i + 1 < label.size())
            ++i;
        shown += label[i];
    }
    return shown;
}

TEST(MenuEntryFit, ALongEntryGivesWayInTheMiddleKeepingItsNumberStartAndExtension) {
    velloran::ui::test::QtApp();
    const QMenu menu;
    const QFontMetrics metrics = menu.fontMetrics();
    const int width = 40 * metrics.averageCharWidth();
    const QString ellipsis(QChar(0x2026));
    struct Case {
        QString label;
        QString starts; // of the label, marks kept
        QString ends;
    } cases[] = {
        {QStringLiteral("&1 ") + QString(300, u'a') + QStringLiteral(".tst"),
         QStringLiteral("&1 aaa"), QStringLiteral("aa.tst")},
        {QStringLiteral("&2 x&&y") + QString(300, u'b') + QStringLiteral(".arc"),
         QStringLiteral("&2 x&&ybb"), QStringLiteral("b.arc")},
        {QStringLiteral("&3 ") + QString(300, u'c'), QStringLiteral("&3 ccc"),
         QStringLiteral("ccc")},
        // Not an extension worth keeping: the end of the text stays all the same.
        {QStringLiteral("&4 run.") + QString(300, u'd') + QStringLiteral("end"),
         QStringLiteral("&4 run.ddd"), QStringLiteral("dend")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.left(12).toStdString());
        const QString fitted = velloran::ui::FitMenuEntry(c.label, metrics, width);
        EXPECT_LE(metrics.horizontalAdvance(Shown(fitted)), width) << fitted.toStdString();
        EXPECT_TRUE(fitted.startsWith(c.starts)) << fitted.toStdString();
        EXPECT_TRUE(fitted.endsWith(c.ends)) << fitted.toStdString();
        EXPECT_TRUE(fitted.contains(ellipsis)) << fitted.toStdString();
    }
    // One that fits is left alone, its marks too.
    const QString fits = QStringLiteral("&5 a&&b.tst");
    EXPECT_EQ(velloran::ui::FitMenuEntry(fits, metrics, width), fits);
}

} // namespace menuentryfit
