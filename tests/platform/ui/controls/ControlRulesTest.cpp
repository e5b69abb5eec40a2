// The input rules of the shared controls, as tables.
#include "platform/ui/controls/ControlRules.h"

#include <gtest/gtest.h>
#include <string>

namespace {

namespace ui = velloran::ui;

// Has no letters, so the exponent form of a number cannot be typed where this set applies.
constexpr const char* kLimitChars = "+-0123456789.";

// With a set given, a character passes if it is in the set or is backspace or one of the three
// clipboard keys; tab and control code 1 do not. An empty set means no restriction, and even code
// 1 passes.
TEST(InPlaceEditRules, TypedCharactersAgainstTheValidSet) {
    struct Case {
        const char* valid;
        // A full code point, so that the micro sign is one character and not two UTF-8 bytes.
        char32_t ch;
        bool accepted;
    } const cases[] = {
        {kLimitChars, U'5', true},       {kLimitChars, U'.', true},
        {kLimitChars, U'+', true},       {kLimitChars, U'-', true},
        {kLimitChars, U'e', false},      {kLimitChars, U'E', false},
        {kLimitChars, U' ', false},      {kLimitChars, U',', false},
        {kLimitChars, U'\u00B5', false}, {kLimitChars, ui::kBackspace, true},
        {kLimitChars, ui::kCtrlC, true}, {kLimitChars, ui::kCtrlV, true},
        {kLimitChars, ui::kCtrlX, true}, {kLimitChars, U'\t', false},
        {kLimitChars, 1, false},         {"", U'e', true},
        {"", U'\u00B5', true},           {"", 1, true},
    };
    // The character is printed as a number because several of the cases are control codes.
    for (const Case& c : cases)
        EXPECT_EQ(ui::InPlaceEditAccepts(c.valid, c.ch), c.accepted)
            << "valid \"" << c.valid << "\" char " << static_cast<unsigned>(c.ch);
}

// One bad character refuses the whole paste: "1.5 " fails for its trailing blank, which is not
// trimmed. An empty text passes, having nothing to refuse. An empty set refuses "1.5", the
// opposite of its meaning for typed characters.
TEST(InPlaceEditRules, PasteOnlyWhenEveryCharacterIsValid) {
    struct Case {
        const char* valid;
        const char* text;
        bool accepted;
    } const cases[] = {
        {kLimitChars, "1.5", true},   {kLimitChars, "-12.25", true}, {kLimitChars, "1e5", false},
        {kLimitChars, "1.5 ", false}, {kLimitChars, "", true},       {"", "1.5", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::InPlaceEditAcceptsPaste(c.valid, c.text), c.accepted)
            << "valid \"" << c.valid << "\" paste \"" << c.text << "\"";
}

// Below ten choices the result is the count plus 10, so 9 gives 19. From 10 on it stays at 11.
TEST(InPlaceEditRules, DropDownReachesTheChoicesAndTenRowsAtMostEleven) {
    struct Case {
        int choices, rows;
    } const cases[] = {{0, 10}, {1, 11}, {2, 12}, {3, 13}, {9, 19}, {10, 11}, {12, 11}, {14, 11}};
    for (const Case& c : cases)
        EXPECT_EQ(ui::DropDownExtraRows(c.choices), c.rows) << c.choices << " choices";
}

// The widths add up to column starts at 0, 40, 120 and 200 and an end at 500. A start belongs to
// its own column, so 39 is in column 0 and 40 in column 1; 500 is already outside and gives -1, as
// does a negative x.
TEST(InPlaceEditRules, ColumnUnderThePointFromTheAccumulatedWidths) {
    const std::vector<int> widths{40, 80, 80, 300};
    struct Case {
        int x, column;
    } const cases[] = {{-1, -1}, {0, 0},   {39, 0},  {40, 1},  {119, 1},
                       {120, 2}, {199, 2}, {200, 3}, {499, 3}, {500, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ui::HitTestColumn(widths, c.x), c.column) << "x " << c.x;
    // With no columns even 0 is outside.
    EXPECT_EQ(ui::HitTestColumn({}, 0), -1);
    EXPECT_EQ(ui::HitTestColumn({0, 10}, 0), 1); // a hidden column takes no point
}

// The caret counts the characters before it, so 2 in "12" is the end. A second point is refused, a
// minus passes just at the start of an unsigned text and when allowed, and nothing may go in front
// of an existing sign. Unlike the in-place edit, this rule refuses the copy and paste keys. Digits
// are the ASCII ones, so the Arabic-Indic three fails.
TEST(NumericEditRules, TypedCharacterAtTheCaret) {
    struct Case {
        const char* text;
        int caret;
        char32_t ch;
        bool allowMinus;
        bool accepted;
        const char* what;
    } const cases[] = {
        {"", 0, U'7', false, true, "digit"},
        {"12", 2, U'.', false, true, "first point"},
        {"1.2", 3, U'.', false, false, "second point"},
        {"1.2", 3, U'5', false, true, "digit after the point"},
        {"12", 2, U'-', true, false, "minus after the text"},
        {"12", 0, U'-', true, true, "minus at the start"},
        {"-12", 0, U'-', true, false, "second minus at the start"},
        {"-12", 0, U'3', true, false, "digit in front of the sign"},
        {"-12", 1, U'3', true, true, "digit after the sign"},
        {"-12", 3, U'-', true, false, "second minus at the end"},
        {"12", 0, U'-', false, false, "minus not allowed"},
        {"12", 2, ui::kBackspace, false, true, "backspace"},
        {"-12", 0, ui::kBackspace, true, false, "backspace in front of the sign"},
        {"12", 2, U'e', false, false, "letter"},
        {"12", 2, U'+', true, false, "plus"},
        {"12", 2, U',', false, false, "decimal comma"},
        {"12", 2, U' ', false, false, "blank"},
        {"12", 2, ui::kCtrlV, false, false, "typed paste"},
        {"12", 2, ui::kCtrlC, false, false, "typed copy"},
        {"12", 2, U'\u0663', false, false, "other script's digit"},
    };
    // The text in what identifies the failing row, as several rows share the same text and caret.
    for (const Case& c : cases)
        EXPECT_EQ(ui::NumericEditAccepts(c.text, c.caret, c.ch, c.allowMinus), c.accepted)
            << c.what;
}

} // namespace
