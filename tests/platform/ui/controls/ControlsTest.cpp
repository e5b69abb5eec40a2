// The shared controls under offscreen Qt, driven with real mouse and key events.
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/controls/ComboListCtrl.h"
#include "platform/ui/controls/CustomListBox.h"
#include "platform/ui/controls/InPlaceCombo.h"
#include "platform/ui/controls/InPlaceEdit.h"
#include "platform/ui/controls/NumericEdit.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

namespace op = velloran::op;

// A point list as the limit-line editor has it: number (read-only), two typed columns and a
// drop-down column, three rows.
class ListFixture : public ::testing::Test {
protected:
    ListFixture() : useOp(ops) {
        list.setColumnCount(4);
        list.SetReadOnlyColumn(0, true);
        list.SetComboColumn(3, true);
        list.SetValidChars("+-0123456789.");
        list.setRowCount(3);
        for (int r = 0; r < 3; ++r) {
            list.setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
            list.setItem(r, 1, new QTableWidgetItem(QString::number(100 * (r + 1))));
            list.setItem(r, 2, new QTableWidgetItem("0"));
            list.setItem(r, 3, new QTableWidgetItem("Yes"));
        }
        for (int c = 0; c < 4; ++c)
            list.setColumnWidth(c, c == 0 ? 40 : 90);
        list.resize(420, 300);
        list.show();
        QApplication::setActiveWindow(&list);
        QApplication::processEvents();
        QObject::connect(&list, &CComboListCtrl::ChoicesRequested,
                         [this](int column, QStringList* out) {
                             requested.push_back(column);
                             *out = choices;
                         });
    }
    QPoint CellCentre(int row, int column) {
        return list.visualRect(list.model()->index(row, column)).center();
    }
    void Click(QPoint at) { QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at); }

    QApplication& app = velloran::ui::test::QtApp(); // before any widget
    op::ScriptedOperator ops;
    op::ScopedOperator useOp;
    CComboListCtrl list;
    QStringList choices{"Yes", "No"};
    std::vector<int> requested;
};

TEST_F(ListFixture, AClickBelowTheLastRowDoesNothing) {
    list.setCurrentCell(1, 0);
    const QPoint below(60, list.visualRect(list.model()->index(2, 1)).bottom() + 20);
    Click(below);
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(list.OpenTextEditor(), nullptr);
    EXPECT_EQ(list.OpenDropDown(), nullptr);
    // Right of the last column too.
    Click(QPoint(40 + 3 * 90 + 30, CellCentre(0, 1).y()));
    EXPECT_EQ(list.currentRow(), 1);
}

TEST_F(ListFixture, ClicksOpenTheEditorOfTheirColumn) {
    Click(CellCentre(0, 0)); // read-only: selected, not edited
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_EQ(list.OpenTextEditor(), nullptr);
    EXPECT_EQ(list.OpenDropDown(), nullptr);

    Click(CellCentre(1, 1));
    CInPlaceEdit* edit = list.OpenTextEditor();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "200");
    EXPECT_EQ(edit->selectedText(), "200");
    EXPECT_EQ(edit->geometry(), list.visualRect(list.model()->index(1, 1)));
    edit->Finish();

    Click(CellCentre(2, 3));
    CInPlaceCombo* drop = list.OpenDropDown();
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(requested, std::vector<int>{3});
    EXPECT_EQ(drop->Choices(), choices);
    EXPECT_EQ(drop->currentText(), "Yes");
}

TEST_F(ListFixture, TypingEnterWritesTheCellAndEscapeTheInitialText) {
    QSignalSpy ended(&list, &CComboListCtrl::CellEditEnded);
    struct Case {
        const char* typed;
        Qt::Key end;
        const char* cell;
        int beeps;
    } const cases[] = {{"1500", Qt::Key_Return, "1500", 0},
                       {"-2.5", Qt::Key_Enter, "-2.5", 0},
                       {"1e5", Qt::Key_Return, "15", 1},
                       {"77", Qt::Key_Escape, "200", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        list.item(1, 1)->setText("200");
        ended.clear();
        const int beepsBefore = ops.BeepCount();
        ASSERT_TRUE(list.EditCell(1, 1));
        CInPlaceEdit* edit = list.OpenTextEditor();
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, c.typed);
        QTest::keyClick(edit, c.end);
        EXPECT_EQ(list.OpenTextEditor(), nullptr);
        EXPECT_EQ(list.item(1, 1)->text(), c.cell);
        ASSERT_EQ(ended.count(), 1);
        EXPECT_EQ(ended[0][0].toInt(), 1);
        EXPECT_EQ(ended[0][1].toInt(), 1);
        EXPECT_EQ(ended[0][2].toString(), c.cell);
        EXPECT_EQ(ops.BeepCount() - beepsBefore, c.beeps);
    }
}

TEST_F(ListFixture, PasteTakesOnlyValidText) {
    struct Case {
        const char* clip;
        const char* cell;
    } const cases[] = {{"1.5", "1.5"}, {"1e5", ""}, {"-3", "-3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        QApplication::clipboard()->setText(c.clip);
        ASSERT_TRUE(list.EditCell(0, 2));
        CInPlaceEdit* edit = list.OpenTextEditor();
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_Backspace); // the selected "0" goes
        QTest::keySequence(edit, QKeySequence::Paste);
        EXPECT_EQ(edit->text(), c.cell);
        edit->Finish();
    }
}

TEST_F(ListFixture, DropDownReachFollowsTheNumberOfChoices) {
    const int cell = list.visualRect(list.model()->index(0, 3)).height();
    struct Case {
        int count, rows;
    } const cases[] = {{3, 13}, {12, 11}};
    for (const Case& c : cases) {
        choices.clear();
        for (int i = 0; i < c.count; ++i)
            choices << QString("c%1").arg(i);
        ASSERT_TRUE(list.EditCell(0, 3));
        EXPECT_EQ(list.DropDownReach(), c.rows * cell) << c.count << " choices";
        list.OpenDropDown()->Finish();
    }
}

TEST_F(ListFixture, ChoosingInTheDropDownEndsTheEdit) {
    QSignalSpy ended(&list, &CComboListCtrl::CellEditEnded);
    ASSERT_TRUE(list.EditCell(1, 3));
    CInPlaceCombo* drop = list.OpenDropDown();
    ASSERT_NE(drop, nullptr);
    QTest::keyClick(drop, Qt::Key_Down);
    EXPECT_EQ(drop->currentText(), "No");
    QTest::keyClick(drop, Qt::Key_Return);
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended[0][2].toString(), "No");
    EXPECT_EQ(list.item(1, 3)->text(), "No");

    ASSERT_TRUE(list.EditCell(2, 3));
    QTest::keyClick(list.OpenDropDown(), Qt::Key_Down);
    QTest::keyClick(list.OpenDropDown(), Qt::Key_Escape);
    ASSERT_EQ(ended.count(), 2);
    EXPECT_EQ(ended[1][2].toString(), "Yes"); // cancelled: the initial text, still reported
    EXPECT_EQ(list.item(2, 3)->text(), "Yes");
}

TEST_F(ListFixture, CellsThatCannotBeEdited) {
    EXPECT_FALSE(list.EditCell(0, 0)); // read-only
    EXPECT_FALSE(list.EditCell(3, 1)); // no such row
    EXPECT_FALSE(list.EditCell(0, 4)); // no such column
    list.setColumnWidth(3, 9);
    EXPECT_FALSE(list.EditCell(0, 3)); // a drop-down needs 10 pixels
    EXPECT_TRUE(requested.empty());
    list.setColumnWidth(3, 10);
    EXPECT_TRUE(list.EditCell(0, 3));
}

TEST(NumericEdit, TypedTextKeepsOnlyANumber) {
    velloran::ui::test::QtApp();
    struct Case {
        bool allowMinus;
        const char* typed;
        const char* text;
    } const cases[] = {{true, "12-", "12"},     {true, "-12", "-12"},
                       {true, "--1", "-1"},     {false, "-1.5.2", "1.52"},
                       {false, "3e8 Hz", "38"}, {true, "-0.25", "-0.25"}};
    for (const Case& c : cases) {
        CNumericEdit edit(c.allowMinus);
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text(), c.text) << c.typed;
    }
    // Nothing goes in front of the sign; after it, digits do.
    CNumericEdit edit(true);
    QTest::keyClicks(&edit, "-12");
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, "9-");
    EXPECT_EQ(edit.text(), "-12");
    edit.setCursorPosition(1);
    QTest::keyClicks(&edit, "9");
    EXPECT_EQ(edit.text(), "-912");
    // Pasting is not filtered.
    QApplication::clipboard()->setText("x");
    edit.paste();
    EXPECT_EQ(edit.text(), "-9x12");
}

TEST(CustomListBox, ItemsAreDrawnInTheirOwnColour) {
    velloran::ui::test::QtApp();
    CCustomListBox box;
    box.addItems({"WWWWWWWW", "WWWWWWWW"});
    box.SetItemColour(1, 0x0000C8); // RGB 200, 0, 0 as 0x00BBGGRR
    EXPECT_EQ(box.GetItemColour(0), 0);
    EXPECT_EQ(box.GetItemColour(1), 0x0000C8);
    EXPECT_EQ(box.GetItemColour(7), 0);
    box.resize(200, 120);
    box.show();
    QApplication::processEvents();
    const QImage image = box.viewport()->grab().toImage();
    auto inkIn = [&](const QRect& r, const QColor& want) {
        int count = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor p = image.pixelColor(x, y);
                if (std::abs(p.red() - want.red()) < 40 &&
                    std::abs(p.green() - want.green()) < 40 &&
                    std::abs(p.blue() - want.blue()) < 40)
                    ++count;
            }
        return count;
    };
    const QRect first = box.visualItemRect(box.item(0));
    const QRect second = box.visualItemRect(box.item(1));
    EXPECT_GT(inkIn(first, Qt::black), 10);
    EXPECT_EQ(inkIn(first, QColor(200, 0, 0)), 0);
    EXPECT_GT(inkIn(second, QColor(200, 0, 0)), 10);
    // The text starts 5 pixels in: the first columns of an item stay background.
    EXPECT_EQ(inkIn(QRect(first.left(), first.top(), 5, first.height()), Qt::black), 0);

    box.setCurrentRow(0);
    QApplication::processEvents();
    const QImage selected = box.viewport()->grab().toImage();
    EXPECT_EQ(selected.pixelColor(first.left() + 2, first.center().y()), QColor(51, 153, 255));
}

} // namespace
