/*
 * Tests the writing of one measurement as a set of files in a folder: a setup file, a CSV table
 * and a Touchstone file. Results and measured sets are placed in the global managers first, then
 * the written files are read back by the matching readers or as text.
 */
#include "app/datafiles/MeasurementFiles.h"

#include "app/setupfile/SetupFiles.h"
#include "model/touchstone/TSParser.h"
#include "platform/compound/CompoundFile.h"
#include "tests/app/datafiles/DataFixture.h"

namespace {

using namespace datafiles_test;

class MeasurementFilesTest : public DataFixture {};

TEST_F(MeasurementFilesTest, SetupCsvAndTouchstoneLandInTheFolder) {
    const std::vector<double> f = {1e9, 2e9};
    StoreResults(1, f, {{2.0, 0.1}, {2.1, 0.2}}, {{1.0, 0.0}, {1.0, 0.0}});
    for (int type = 21; type <= 24; ++type)
        StoreMeasured(1, type, f, {{0.1 * (type - 20), 0.0}, {0.0, -0.1}});
    doc.chartTitle = "Main job";
    // Neither out nor run1 exists yet, so the call has to create both levels.
    const MeasurementFiles files = WriteMeasurementFiles(doc, dir / "out" / "run1");
    EXPECT_TRUE(files.errors.empty());
    ASSERT_EQ(files.setup, dir / "out" / "run1" / "measurement.tst");
    EXPECT_TRUE(velloran::compound::isCompoundFile(ReadFile(files.setup)));
    // A second document is used, so the title must come from reopening and is not simply still in
    // doc. Its reader is installed before the file is opened.
    CTamrixDoc reopened(profile, store, headless);
    setupfile::Install(reopened);
    ASSERT_TRUE(reopened.OnOpenDocument(files.setup.string()));
    EXPECT_EQ(reopened.chartTitle, "Main job");
    EXPECT_NE(ReadFile(files.csv).find("frequency(GHz),e',e'',u',u''\r\n         1.0000,   2.0000"),
              std::string::npos);
    CSnPData data;
    TSParser(2).Read(files.touchstone, data);
    ASSERT_EQ(data.GetSize(), 2);
    // S22 is stored as type 24, so its first value is 0.1 * (24 - 20) = 0.4.
    EXPECT_NEAR(data.Lookup("S22")->values[0].re, 0.4, 1e-12);
    EXPECT_TRUE(oper.Messages().empty());
}

TEST_F(MeasurementFilesTest, WithoutMeasuredSetNoTouchstoneFile) {
    const MeasurementFiles files = WriteMeasurementFiles(doc, dir);
    EXPECT_TRUE(files.touchstone.empty());
    EXPECT_FALSE(files.setup.empty());
    EXPECT_FALSE(files.csv.empty());
    EXPECT_TRUE(oper.Messages().empty());
}

} // namespace
