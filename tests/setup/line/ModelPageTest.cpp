// The model page: descriptions, enable rules, the precision model's availability.

#include "setup/line/sheet/ModelPage.h"

#include "platform/operator/Operator.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The whole text is compared, so one changed space, indent or line break fails the test. The
// ampersand before S22 stands single here, unlike the doubled one in the button captions.
TEST(ModelPage, NrwDescriptionAsShown) {
    // Adjacent literals join with nothing between them, so the space at the end of the "1/2 "
    // piece is what separates it from "wavelength".
    const std::string expected = "Reflection/Transmission μ and ε Nicolson-Ross Model\n"
                                 "\n"
                                 "Fast; best for magnetic, waveguide, short samples; 1/2 "
                                 "wavelength discontinuities for long, low loss samples.\n"
                                 "\n"
                                 "S-parameters: S11, S21, S12, & S22\n"
                                 "     (S11 & S21 if sample position defined)\n"
                                 "Calibration: full 2-port\n"
                                 "     (one-path 2-port if S11 & S21 only)\n"
                                 "Sample position defined: approximation adequate\n"
                                 "     when all 4 S-parameters are measured;\n"
                                 "     otherwise exact position required\n"
                                 "Number of samples: 1\n"
                                 "Sample thickness: 1/4 wavelength\n"
                                 "Results: permittivity & permeability";
    EXPECT_EQ(CModel::Description(0), expected);
}

TEST(ModelPage, StackDescriptionKeepsItsLineBreaks) {
    // The double space after "Best", the space before "transmission" and the one after
    // "dielectric." belong to the expected text. Tidying them here would break the equality.
    const std::string expected = "Two Transmission μ and ε Model\n"
                                 "\n"
                                 "Best  for magnetic, samples.  Model uses two\n"
                                 " transmission measurements. One is of sample.\n"
                                 "The sample may be backed by a known\n"
                                 "dielectric. The second is of the sample,\n"
                                 "backing and another known dielectric. \n"
                                 "Useful for freespace measurements.\n"
                                 "\n"
                                 "S-parameters: S21 & S12 or S21\n"
                                 "Calibration: full 2-port or two-port transmission\n"
                                 "  resp/isol cal.\n"
                                 "Sample position defined: not required\n"
                                 "Number of samples: 2\n"
                                 "Sample thickness: 1/4 wavelength\n"
                                 "Results: permittivity & permeability";
    EXPECT_EQ(CModel::Description(6), expected);
}

// Ties each model index from 0 to 9 to its title and its closing line. Models 0 and 6 are compared
// in full above; here the ends of all ten texts are checked, and a few phrases in models 4 and 5.
TEST(ModelPage, EveryDescriptionHasTitleSummaryAndLines) {
    struct Case {
        int model;
        const char* title;
        const char* last;
    } cases[] = {
        {0, "Reflection/Transmission μ and ε Nicolson-Ross Model",
         "Results: permittivity & permeability"},
        {1, "Reflection/Transmission ε Precision Model", "Results: permittivity"},
        {2, "Transmission ε Fast Model", "Results: permittivity"},
        {3, "Reflection-Only ε Short-Backed Model", "Results: permittivity"},
        {4, "Reflection-Only ε Arbitrary-Backed Model", "Results: permittivity"},
        {5, "Reflection-Only μ and ε Single/Double Thickness Model",
         "Results: permittivity & permeability"},
        {6, "Two Transmission μ and ε Model", "Results: permittivity & permeability"},
        {7, "Reflection/Transmission μ and ε Polynomial Fit Model",
         "Results: permittivity & permeability"},
        {8, "Transmission ε Polynomial Fit Model", "Results: permittivity"},
        {9, "Transmission ε HT Model", "Results: permittivity"},
    };
    for (const Case& c : cases) {
        const std::string text = CModel::Description(c.model);
        // With start position 0, rfind can match at index 0 or not at all, so this is a
        // starts-with test. The two line breaks make the title the entire first line, followed by
        // an empty one.
        EXPECT_EQ(text.rfind(std::string(c.title) + "\n\n", 0), 0u) << c.model;
        const std::string last = c.last;
        // The sizes are unsigned: a text shorter than its expected ending would wrap the
        // subtraction below to a huge position, and substr would throw. ASSERT leaves the test
        // before that.
        ASSERT_GE(text.size(), last.size());
        EXPECT_EQ(text.substr(text.size() - last.size()), last) << c.model; // no line break after
        // A doubled ampersand is the caption escape for one visible "&", as in kButtonCaptions.
        // The descriptions must hold the plain character.
        EXPECT_EQ(text.find("&&"), std::string::npos) << c.model;
    }
    // The space before the line break is part of the text, as is the double space after
    // "together." in the next check.
    EXPECT_NE(CModel::Description(5).find("Number of samples: 2 \n"), std::string::npos);
    EXPECT_NE(CModel::Description(4).find("Two measurements required: one with backing alone, "
                                          "one with sample and backing together.  Simple;"),
              std::string::npos);
    // One index below and one above the valid range give an empty string.
    EXPECT_EQ(CModel::Description(-1), "");
    EXPECT_EQ(CModel::Description(10), "");
}

// Models 7 and 8, the polynomial fits, enable both groups. Model 9 is where the two rules differ:
// statistics without order options.
TEST(ModelPage, OrderAndStatisticsEnabledByModel) {
    for (int m = 0; m < 10; ++m) {
        EXPECT_EQ(CModel::OrderOptionsEnabled(m), m == 7 || m == 8) << m;
        EXPECT_EQ(CModel::StatisticsEnabled(m), m == 7 || m == 8 || m == 9) << m;
    }
}

// Follows one page through its states: model 1 may be left until precisionUnavailable is set, then
// it is refused until Initialise has replaced it.
TEST(ModelPage, PrecisionModelUnavailable) {
    CModel page;
    page.model = 1;
    // CheckLeave returns an optional message, and an empty one lets the operator leave the page.
    EXPECT_FALSE(page.CheckLeave());
    page.precisionUnavailable = true;
    const auto refused = page.CheckLeave();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->text, "This model is disabled. Please use another model.");
    EXPECT_EQ(refused->caption, "Error");
    EXPECT_EQ(refused->style, unsigned(velloran::op::kOk | velloran::op::kIconStop));
    // Opening the page with model 1 stored selects model 0 and marks the page modified.
    EXPECT_TRUE(page.Initialise());
    EXPECT_EQ(page.model, 0);
    EXPECT_FALSE(page.CheckLeave());
    // The flag is still set, but the model is already 0, so a second call has nothing to change
    // and does not report a modification.
    EXPECT_FALSE(page.Initialise());
}

TEST(ModelPage, ConstructorValues) {
    CModel page;
    EXPECT_EQ(page.model, 0);
    EXPECT_EQ(page.orderChoice, 2);
    EXPECT_FALSE(page.verifyEstimate);
    // STREQ compares the characters; EXPECT_EQ on C strings would compare their addresses.
    EXPECT_STREQ(CModel::kButtonCaptions[0], "Ref/Tran μ&&ε");
    EXPECT_STREQ(CModel::kButtonCaptions[9], "HT Tran ε");
}

} // namespace
