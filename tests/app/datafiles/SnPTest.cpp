#include "model/touchstone/TSParser.h"
#include "tests/app/datafiles/DataFixture.h"

#include <cmath>

namespace {

using namespace datafiles_test;

const std::vector<double> kF = {1e9, 2e9, 3e9};

// S_ij at point k: a value that encodes its parameter and point.
CComplex Value(int type, std::size_t k) {
    return {0.1 * (type - 20) + 0.01 * double(k), -0.05 * double(k)};
}

class SaveSParametersTest : public DataFixture {
protected:
    void StoreAll(int channel) {
        for (int type = 21; type <= 24; ++type) {
            std::vector<CComplex> v;
            for (std::size_t k = 0; k < kF.size(); ++k)
                v.push_back(Value(type, k));
            StoreMeasured(channel, type, kF, v);
        }
    }
    void ReadBack(const std::string& path, CSnPData& data) { TSParser(2).Read(path, data); }
    SaveSnPOptions options;
};

TEST_F(SaveSParametersTest, WritesTheFourParametersInEveryFormat) {
    StoreAll(1);
    CLine& line = *doc.channels.GetActiveChannel();
    line.sweep.port1 = 3;
    line.sweep.port2 = 4;
    for (int format : {0, 1, 2}) {
        SCOPED_TRACE(format);
        options.format = format;
        options.path = (dir / ("s" + std::to_string(format) + ".s2p")).string();
        SaveSParameters(context, options);
        const std::string text = ReadFile(options.path);
        ASSERT_FALSE(text.empty());
        CSnPData data;
        ReadBack(options.path, data);
        ASSERT_EQ(data.GetSize(), 3);
        const char* names[] = {"S11", "S21", "S12", "S22"};
        for (int p = 0; p < 4; ++p) {
            const CSParameter* s = data.Lookup(names[p]);
            ASSERT_NE(s, nullptr);
            for (std::size_t k = 0; k < kF.size(); ++k) {
                const CComplex want = Value(21 + p, k);
                // The file holds nine significant digits.
                EXPECT_NEAR(s->values[static_cast<int>(k)].re, want.re, 1e-8);
                EXPECT_NEAR(s->values[static_cast<int>(k)].im, want.im, 1e-8);
            }
        }
    }
    EXPECT_EQ(options.caption, "Save S-Parameters - Channel 1");
    EXPECT_TRUE(oper.Messages().empty());
}

TEST_F(SaveSParametersTest, ZeroInDbIsMinus120) {
    for (int type = 21; type <= 24; ++type)
        StoreMeasured(1, type, {1e9}, {{0.0, 0.0}});
    options.format = 1;
    options.path = (dir / "zero.s2p").string();
    SaveSParameters(context, options);
    const std::string text = ReadFile(options.path);
    EXPECT_NE(text.find("-1.2"), std::string::npos) << text;
}

TEST_F(SaveSParametersTest, NothingMeasuredOrIncompleteWritesNothing) {
    options.path = (dir / "none.s2p").string();
    SaveSParameters(context, options);
    ASSERT_EQ(oper.Messages().size(), 1u);
    EXPECT_EQ(oper.Messages()[0].text, "There is no S-parameters to be saved.");
    EXPECT_EQ(oper.Messages()[0].caption, "Save S-Parameters - Channel 1");
    StoreMeasured(1, 21, kF, {{1, 0}, {1, 0}, {1, 0}});
    SaveSParameters(context, options);
    EXPECT_EQ(oper.Messages().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(options.path));
}

TEST(SaveSnPOptions, PathAndCommentRules) {
    SaveSnPOptions o;
    EXPECT_FALSE(o.CanAccept());
    o.ChoosePath("/tmp/data.txt");
    EXPECT_EQ(o.path, "/tmp/data.txt.s2p");
    o.ChoosePath("/tmp/data.S2P");
    EXPECT_EQ(o.path, "/tmp/data.S2P");
    o.ChoosePath("/tmp/data");
    EXPECT_EQ(o.path, "/tmp/data.s2p");
    o.comment = "first\r\n\r\nthird";
    o.Accept("Log Mag (DB)", "GHz");
    EXPECT_EQ(o.format, 1);
    EXPECT_EQ(o.unit, "GHz");
    EXPECT_EQ(o.commentLines, (std::vector<std::string>{"first", "third"}));
    o.Accept("Real&Imaginary (RI)", "Hz");
    EXPECT_EQ(o.format, 2);
    o.Open();
    EXPECT_EQ(o.unit, "Hz");
}

class ImportTest : public DataFixture {
protected:
    ImportTest() {
        CLine& line = *doc.channels.GetActiveChannel();
        line.holder.sampleThickness = 2.0;
    }
};

TEST_F(ImportTest, TwoPortFileGoesToANewChannel) {
    WriteFile(dir / "Sample 1.S2P", "# GHz S RI R 50\n1 0.1 0 0.9 0 0.9 0 0.1 0\n"
                                    "2 0.2 0 0.8 0 0.8 0 0.2 0\n");
    files.Answer((dir / "Sample 1.S2P").string());
    ImportTouchstone(context);
    ASSERT_EQ(actions.imported.size(), 1u);
    EXPECT_EQ(actions.imported[0].first, "Sample 1");
    EXPECT_EQ(actions.imported[0].second, (std::vector<double>{1e9, 2e9}));
    EXPECT_EQ(dialogs.shown,
              std::vector<std::string>{"Import: The data trace will be created in a new channel."});
    EXPECT_EQ(files.Requests().at(0).title, "Open Touchstone File");
}

// Sets that lack a parameter or a frequency never reach a channel.
TEST_F(ImportTest, IncompleteSetsAreRefused) {
    struct Row {
        const char* name;
        const char* text;
        const char* message; // null: any reader message
    } rows[] = {
        {"three.s3p", "# GHz S RI R 50\n", "Unsupported file format"},
        {"empty.s2p", "# GHz S RI R 50\n! no data\n", "There is no valid data in this file"},
        {"one.ts",
         "[Version] 2.0\n# GHz S RI R 50\n[Number of Ports] 1\n[Number of Frequencies] 1\n"
         "[Network Data]\n1 0.5 0\n[End]\n",
         "Unable to read SnP file. Data may be incomplete."},
        {"short.s2p", "# GHz S RI R 50\n1 0.1 0 0.9 0 0.9\n", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFile(dir / row.name, row.text);
        files.Answer((dir / row.name).string());
        const std::size_t before = oper.Messages().size();
        ImportTouchstone(context);
        ASSERT_EQ(oper.Messages().size(), before + 1);
        if (row.message) {
            EXPECT_EQ(oper.Messages().back().text, row.message);
        }
        EXPECT_EQ(oper.Messages().back().caption, "Error");
    }
    EXPECT_TRUE(actions.imported.empty());
}

TEST_F(ImportTest, ChannelChecksComeFirst) {
    CLine& line = *doc.channels.GetActiveChannel();
    line.options.model = 5;
    ImportTouchstone(context);
    line.options.model = 0;
    line.holder.sampleThickness = 0.0;
    ImportTouchstone(context);
    line.holder.sampleThickness = 1.0;
    line.holder.cutoffFrequency = 2.001;
    line.holder.cutoffUnit = "GHz";
    line.sweep.startFrequency = 2000;
    line.sweep.startUnit = "MHz";
    ImportTouchstone(context);
    ASSERT_EQ(oper.Messages().size(), 3u);
    EXPECT_EQ(oper.Messages()[0].caption, "Error");
    EXPECT_EQ(oper.Messages()[1].text, "The sample thickness must be greater than zero.");
    EXPECT_EQ(oper.Messages()[2].text,
              "The cutoff frequency must be less than the start frequency.");
    EXPECT_TRUE(files.Requests().empty());
    line.holder.cutoffFrequency = 2.0; // equal passes
    files.Answer(std::nullopt);
    ImportTouchstone(context);
    EXPECT_EQ(files.Requests().size(), 1u);
}

} // namespace
