/*
 * Tests saving a channel's four S-parameters to a two-port Touchstone file and importing such
 * files into a new channel. The save tests store sets as types 21 to 24, write them and read them
 * back through the parser. The import tests go either through the whole command, with a queued
 * file name and recorded actions, or straight to ReadTouchstoneForImport when the values or the
 * error text matter. The command checks the channel settings first, then asks for a file, and
 * passes on only complete sets.
 */
#include "model/touchstone/TSParser.h"
#include "tests/app/datafiles/DataFixture.h"

#include <cmath>
#include <complex>

namespace {

using namespace datafiles_test;

const std::vector<double> kF = {1e9, 2e9, 3e9};

// S_ij at point k: a value that encodes its parameter and point.
CComplex Value(int type, std::size_t k) {
    // Type 22 at point 2 gives 0.2 + 0.02 = 0.22 and -0.1. The point adds at most 0.02 while types
    // lie 0.1 apart, so no two values agree and a swapped parameter or point shows up.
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
    // With analyzer ports 3 and 4 the file must still read back as S11 to S22.
    line.sweep.port1 = 3;
    line.sweep.port2 = 4;
    for (int format : {0, 1, 2}) {
        SCOPED_TRACE(format);
        options.format = format;
        options.path = (dir / ("s" + std::to_string(format) + ".s2p")).string();
        // The options are passed by reference and the call writes the caption into them, which is
        // checked after the loop.
        SaveSParameters(context, options);
        const std::string text = ReadFile(options.path);
        ASSERT_FALSE(text.empty());
        CSnPData data;
        ReadBack(options.path, data);
        ASSERT_EQ(data.GetSize(), 3);
        // The order follows the data types: 21 is S11, 22 is S21, 23 is S12 and 24 is S22, so S21
        // comes before S12.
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
    // The logarithm of zero has no finite value, so the writer needs a floor; -120 dB corresponds
    // to a magnitude of 1e-6. The search for "-1.2" matches the start of that number in exponent
    // form.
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
    // One parameter of four is still not a set: a second message follows, and no file may be left
    // behind.
    StoreMeasured(1, 21, kF, {{1, 0}, {1, 0}, {1, 0}});
    SaveSParameters(context, options);
    EXPECT_EQ(oper.Messages().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(options.path));
}

TEST(SaveSnPOptions, PathAndCommentRules) {
    SaveSnPOptions o;
    EXPECT_FALSE(o.CanAccept());
    // A foreign extension is kept and .s2p added after it; an existing one is recognised in
    // whatever case and left as typed.
    o.ChoosePath("/tmp/data.txt");
    EXPECT_EQ(o.path, "/tmp/data.txt.s2p");
    o.ChoosePath("/tmp/data.S2P");
    EXPECT_EQ(o.path, "/tmp/data.S2P");
    o.ChoosePath("/tmp/data");
    EXPECT_EQ(o.path, "/tmp/data.s2p");
    o.comment = "first\r\n\r\nthird";
    // Accept turns the shown format text into its number, 1 for dB and 2 for real and imaginary,
    // and splits the comment into lines, dropping the empty one.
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
        // A thickness above zero is needed to get past the channel checks; without it the import
        // could stop before asking for a file.
        line.holder.sampleThickness = 2.0;
    }
};

TEST_F(ImportTest, TwoPortFileGoesToANewChannel) {
    WriteFile(dir / "Sample 1.S2P", "# GHz S RI R 50\n1 0.1 0 0.9 0 0.9 0 0.1 0\n"
                                    "2 0.2 0 0.8 0 0.8 0 0.2 0\n");
    // The reply has to be queued before the command runs, because the chooser is asked during the
    // call.
    files.Answer((dir / "Sample 1.S2P").string());
    ImportTouchstone(context);
    ASSERT_EQ(actions.imported.size(), 1u);
    EXPECT_EQ(actions.imported[0].first, "Sample 1");
    // The file counts in GHz and the channel gets hertz, so 1 and 2 arrive as 1e9 and 2e9.
    EXPECT_EQ(actions.imported[0].second, (std::vector<double>{1e9, 2e9}));
    EXPECT_EQ(dialogs.shown,
              std::vector<std::string>{"Import: The data trace will be created in a new channel."});
    EXPECT_EQ(files.Requests().at(0).title, "Open Touchstone File");
}

// Sets that lack a parameter or a frequency never reach a channel.
TEST_F(ImportTest, IncompleteSetsAreRefused) {
    // The rows fail at different stages: a port count that is not supported, a header without
    // data, a readable one-port set that lacks the other parameters, and a row of six numbers
    // where a two-port needs nine, the frequency and four pairs.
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
        // Messages pile up over the rows, so each row is measured against the count before it;
        // exactly one may be added.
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

// The content picks the reader: a version 2 file named .s2p and a version 1 file named .ts
// are both read; only a file whose content does not tell goes by its name.
TEST_F(ImportTest, ReaderIsChosenByContent) {
    const std::string one = "! version 1\n# GHz S RI R 50\n1 0.1 0 0.9 0 0.9 0 0.1 0\n";
    const std::string two = "! version 2\n[Version] 2.0\n# GHz S RI R 50\n[Number of Ports] 2\n"
                            "[Two-Port Data Order] 21_12\n[Number of Frequencies] 1\n"
                            "[Network Data]\n1 0.1 0 0.9 0 0.9 0 0.1 0\n[End]\n";
    // Both contents appear under both extensions, in lower and upper case, so neither the name nor
    // its case can decide the result.
    for (const auto& [name, text] : {std::pair{"two.s2p", two}, std::pair{"one.ts", one},
                                     std::pair{"two.TS", two}, std::pair{"one.S2P", one}}) {
        SCOPED_TRACE(name);
        WriteFile(dir / name, text);
        CSnPData data;
        EXPECT_EQ(ReadTouchstoneForImport((dir / name).string(), data), "");
        ASSERT_EQ(data.GetSize(), 1);
        // Both texts list S21 right after S11, so 0.9 shows that the pair order was understood by
        // either reader.
        EXPECT_EQ(data.Lookup("S21")->values[0].re, 0.9);
    }
    // Nothing but comments: each name's own reader says what is missing.
    WriteFile(dir / "empty.ts", "! nothing\n");
    WriteFile(dir / "empty.s2p", "! nothing\n");
    CSnPData data;
    // The two messages differ, which shows which reader took the file.
    EXPECT_EQ(ReadTouchstoneForImport((dir / "empty.ts").string(), data),
              "There is no valid data in this file");
    EXPECT_EQ(ReadTouchstoneForImport((dir / "empty.s2p").string(), data),
              "Unable to read SnP file.Unable to detect a valid header line.");
    EXPECT_EQ(ReadTouchstoneForImport((dir / "none.s2p").string(), data), "File does not exist.");
    // A line longer than any Touchstone line (2 MiB without a line end) is refused by the
    // file's name, by either reader.
    for (const char* name : {"one line.s2p", "one line.ts"}) {
        const auto path = dir / name;
        // The line has 2097154 characters, about twice the limit of 1048576.
        WriteFile(path, "! " + std::string(std::size_t{2} << 20, 'x'));
        EXPECT_EQ(ReadTouchstoneForImport(path.string(), data),
                  path.string() + ": line 1 is longer than 1048576 characters, which no "
                                  "Touchstone line is: the file was not read.");
        EXPECT_EQ(data.GetSize(), 0);
    }
}

// A 75 ohm matched line of 60 degrees, written against 75 ohms (S11 = 0, S21 = e^-j60), reaches
// the channel as the 50 ohm analyzer measures it: with z = 1.5 and
// den = 2 cos 60 + j (z + 1/z) sin 60, S11 = j (z - 1/z) sin 60 / den and S21 = 2 / den.
TEST_F(ImportTest, ImportRenormalisesToFiftyOhms) {
    const double pi = 3.14159265358979323846;
    const double theta = pi / 3;
    const double z = 1.5;
    // In numbers, den is about 1 + 1.876j, which gives S11 near 0.300 + 0.160j and S21 near 0.442
    // - 0.830j. The squared magnitudes add up to 1, as they must for a lossless line.
    const std::complex<double> den =
        2 * std::cos(theta) + std::complex<double>(0, 1) * (z + 1 / z) * std::sin(theta);
    const std::complex<double> s11 =
        std::complex<double>(0, 1) * (z - 1 / z) * std::sin(theta) / den;
    const std::complex<double> s21 = 2.0 / den;
    // Frequency, then magnitude and angle of S11, S21, S12 and S22. The line is symmetric, so S12
    // equals S21 and S22 equals S11, also after the change of reference.
    const std::string record = "1 0 0 1 -60 1 -60 0 0\n";
    // The same line is given in both versions, with 75 ohms once in the option line and once per
    // port under [Reference]. The array hides the fixture's file chooser, which is not needed
    // because the files are read directly.
    const std::pair<const char*, std::string> files[] = {
        {"line75.s2p", "# GHz S MA R 75\n" + record},
        {"line75.ts", "[Version] 2.0\n# GHz S MA\n[Number of Ports] 2\n[Two-Port Data Order] "
                      "21_12\n[Number of Frequencies] 1\n[Reference] 75 75\n[Network Data]\n" +
                          record + "[End]\n"},
    };
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        WriteFile(dir / name, text);
        CSnPData data;
        ASSERT_EQ(ReadTouchstoneForImport((dir / name).string(), data), "");
        // The references must change together with the values; values for 50 ohms still labelled
        // 75 would be converted wrongly later.
        EXPECT_EQ(data.references, (std::vector<double>{50, 50}));
        for (const auto& [parameter, want] : {std::pair{"S11", s11}, std::pair{"S22", s11},
                                              std::pair{"S21", s21}, std::pair{"S12", s21}}) {
            const CComplex got = data.Lookup(parameter)->values[0];
            EXPECT_NEAR(got.re, want.real(), 1e-12) << parameter;
            EXPECT_NEAR(got.im, want.imag(), 1e-12) << parameter;
        }
    }
    // A reference that is no positive real number is not guessed at.
    WriteFile(dir / "complex.s2p", "# GHz S MA R (50+5j)\n" + record);
    CSnPData data;
    // The error has to mention the reference, and the set stays empty so that no unconverted
    // values are passed on.
    EXPECT_NE(ReadTouchstoneForImport((dir / "complex.s2p").string(), data).find("reference"),
              std::string::npos);
    EXPECT_EQ(data.GetSize(), 0);
}

TEST_F(ImportTest, ChannelChecksComeFirst) {
    CLine& line = *doc.channels.GetActiveChannel();
    // Each step repairs the setting that stopped the previous one, so the three messages come from
    // three different checks: model, thickness, cutoff.
    line.options.model = 5;
    ImportTouchstone(context);
    line.options.model = 0;
    line.holder.sampleThickness = 0.0;
    ImportTouchstone(context);
    line.holder.sampleThickness = 1.0;
    // 2.001 GHz against 2000 MHz is refused only if the units are applied; the bare numbers 2.001
    // and 2000 would pass.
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
    // No request was recorded, so a channel that cannot take the data is refused before the user
    // has to pick a file.
    EXPECT_TRUE(files.Requests().empty());
    line.holder.cutoffFrequency = 2.0; // at the start: refused as well
    ImportTouchstone(context);
    ASSERT_EQ(oper.Messages().size(), 4u);
    EXPECT_EQ(oper.Messages()[3].text,
              "The cutoff frequency must be less than the start frequency.");
    EXPECT_TRUE(files.Requests().empty());
    line.holder.cutoffFrequency = 1.999999999; // a hertz below the start passes
    // An empty answer stands for a cancelled chooser. The single request shows that the channel
    // checks were passed, without a file having to be read.
    files.Answer(std::nullopt);
    ImportTouchstone(context);
    EXPECT_EQ(files.Requests().size(), 1u);
}

} // namespace
