/*
 * Tests the two commands that turn outside data into a new channel: one takes a record of finished
 * results, the other a set of S-parameters. Each test builds its input in memory, executes the
 * command through the history and compares the channel state, chart titles and stored values
 * before and after undo and redo. The input goes out of scope before undo and redo in the main
 * tests, so the commands have to keep what they need. Input without frequencies, or without one of
 * the four parameters, must leave the state as it was.
 */
#include "app/channelcmd/ImportSnPCommand.h"
#include "app/channelcmd/OpenDataFileCommand.h"
#include "model/touchstone/SParameter.h"
#include "model/touchstone/SnPData.h"
#include "tests/app/channelcmd/ChannelCommandsFixture.h"

namespace channelcmd::test {
namespace {

// What undo must give back beyond the channel state: the chart titles and the result slots.
std::string Titles(const CChartDocument& view) {
    // Writes title and subtitle of each chart, so one chart titled "Slab" with subtitle "Run 3"
    // gives "Slab|Run 3;".
    std::string s;
    for (int i = 0; i < view.GetPlotCount(); ++i)
        s += view.GetPlot(i)->GetTitle() + "|" + view.GetPlot(i)->GetSubtitle() + ";";
    return s;
}

// Builds a record whose real epsilon rises by 0.1 per point, so a value tells which point it came
// from: 2.0, 2.1, 2.2. An empty list gives a record marked as having data but without points.
CMyTrace Record(const std::vector<double>& f) {
    CMyTrace r;
    for (std::size_t i = 0; i < f.size(); ++i) {
        r.frequencies.Add(f[i]);
        r.eArray.Add(CComplex(2.0 + 0.1 * static_cast<double>(i), 0.01));
        r.uArray.Add(CComplex(1.0, 0.0));
    }
    r.hasData = true;
    r.shown = true;
    return r;
}

TEST_F(ChannelCommandsTest, OpenDataFileShowsTheFileInANewChannelAndOneUndoTakesAllBack) {
    const std::string before = State();
    const std::string titlesBefore = Titles(*view);
    {
        const CMyTrace record = Record({1e9, 2e9, 4e9});
        GetCommandHistory().Execute(new COpenDataFileCommand(
            view.get(), Channels(), record, true, "Slab", true, "Run 3", true, "Sample B"));
    } // the caller's record is gone: the command must not need it again
    EXPECT_EQ(State(), "channels 1:''/1 2:'Sample B'/1; active 1; [Data@1 Sample B@2]; sets 1:0 "
                       "2:012");
    EXPECT_EQ(Titles(*view), "Slab|Run 3;");
    const CLine* line = Channels().GetChannel(2);
    // Steps of 1 and 2 GHz differ by more than 1 Hz: a logarithmic sweep.
    EXPECT_EQ(line->sweep.frequencyList.GetSize(), 3);
    EXPECT_DOUBLE_EQ(line->sweep.frequencyList[2], 4e9);
    const CDataContainer* c = GetActiveMeasMgr()->GetContainer(kMaterialResults, CMeasDataId(2, 0));
    ASSERT_NE(c->GetData(2), nullptr);
    ASSERT_EQ(c->GetData(2)->size(), 3u);
    // Point 2 of the record: 2.0 + 0.1 * 2. Checking the last point shows that the whole list
    // arrived.
    EXPECT_DOUBLE_EQ((*c->GetData(2))[2].re, 2.2);
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Open Data File");

    GetCommandHistory().Undo();
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Titles(*view), titlesBefore);
    GetCommandHistory().Redo();
    EXPECT_EQ(Titles(*view), "Slab|Run 3;");
    // The container is looked up again because undo has taken channel 2 away and redo has made it
    // anew.
    EXPECT_DOUBLE_EQ(
        (*GetActiveMeasMgr()->GetContainer(kMaterialResults, CMeasDataId(2, 0))->GetData(2))[1].re,
        2.1);
    GetCommandHistory().Undo();
    EXPECT_EQ(State(), before);
}

TEST_F(ChannelCommandsTest, OpenDataFileWithoutFrequenciesMakesNoChannel) {
    const std::string before = State();
    // The description is requested, yet without frequencies there is no channel to carry it.
    GetCommandHistory().Execute(new COpenDataFileCommand(view.get(), Channels(), Record({}), false,
                                                         "", false, "", true, "x"));
    EXPECT_EQ(State(), before);
}

// A two-port set at three frequencies whose values encode their parameter and point.
void FillSet(CSnPData& data, const std::vector<const char*>& names, int points) {
    // With points at 0 neither loop adds anything, which yields a set that has its parameters but
    // no frequencies.
    for (int i = 0; i < points; ++i)
        data.Add(1e9 * (i + 1));
    for (const char* name : names) {
        auto p = std::make_unique<CSParameter>(name);
        // The indices in the name give the real part and the point gives the imaginary part. S21
        // at point 2 is 0.1 * (2 * 10 + 1) = 2.1 and 0.01 * 2 = 0.02, so swapped parameters or
        // shifted points show up in the checks.
        for (int i = 0; i < points; ++i)
            p->values.Add(CComplex(0.1 * (p->i * 10 + p->j), 0.01 * i));
        // The set takes ownership, so the values are filled in before the move; p is empty
        // afterwards.
        ASSERT_TRUE(data.Add(std::move(p))) << name;
    }
}

TEST_F(ChannelCommandsTest, ImportedSetFillsACopyOfTheActiveChannelAndUndoRestoresAll) {
    const std::string before = State();
    // A copy, because the import may write to this slot and undo must bring back its former
    // content.
    CMyTrace slotBefore = doc->legacyTraces[0];
    {
        // The set lives only in this block, so the redo further down works without the caller's
        // data.
        CSnPData data;
        FillSet(data, {"S11", "S21", "S12", "S22"}, 3);
        GetCommandHistory().Execute(new CImportSnPCommand(view.get(), *doc, "slab-3mm", data));
    }
    EXPECT_EQ(State(), "channels 1:''/1 2:'slab-3mm'/1; active 1; [Data@1 Data@2]; sets 1:0 2:012");
    const CLine* line = Channels().GetChannel(2);
    ASSERT_EQ(line->measured.s21.GetSize(), 3);
    EXPECT_DOUBLE_EQ(line->measured.s11[0].re, 1.1);
    EXPECT_DOUBLE_EQ(line->measured.s21[2].re, 2.1);
    EXPECT_DOUBLE_EQ(line->measured.s21[2].im, 0.02);
    EXPECT_DOUBLE_EQ(line->measured.s12[1].re, 1.2);
    EXPECT_DOUBLE_EQ(line->measured.s22[0].re, 2.2);
    EXPECT_EQ(line->hasMeasurement, 1);
    // Records that the imported values belong to the model the channel has now.
    EXPECT_EQ(line->options.measuredModel, line->options.model);
    EXPECT_DOUBLE_EQ(line->sweep.frequencyList[2], 3e9);
    EXPECT_TRUE(GetActiveMeasMgr()->GetContainer(kMaterialResults, CMeasDataId(2, 0))->valid);
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Import SNP");

    GetCommandHistory().Undo();
    EXPECT_EQ(State(), before);
    EXPECT_EQ(doc->legacyTraces[0].hasData, slotBefore.hasData);
    EXPECT_EQ(doc->legacyTraces[0].eArray.GetSize(), slotBefore.eArray.GetSize());
    GetCommandHistory().Redo();
    EXPECT_EQ(Channels().GetChannel(2)->measured.s21.GetSize(), 3);
    EXPECT_TRUE(GetActiveMeasMgr()->GetContainer(kMaterialResults, CMeasDataId(2, 0))->valid);
    GetCommandHistory().Undo();
    EXPECT_EQ(State(), before);
}

TEST_F(ChannelCommandsTest, IncompleteSetsImportNothing) {
    const std::string before = State();
    struct Row {
        const char* name;
        std::vector<const char*> parameters;
        int points;
    };
    // Each row lacks one thing only: the first a parameter, the second the frequencies, so each
    // condition is tested by itself.
    const Row rows[] = {
        {"no S12", {"S11", "S21", "S22"}, 3},
        {"no frequency", {"S11", "S21", "S12", "S22"}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSnPData data;
        FillSet(data, row.parameters, row.points);
        EXPECT_FALSE(CImportSnPCommand::IsComplete(data));
        // Executed in spite of the failed check, since the command itself must also refuse an
        // incomplete set.
        GetCommandHistory().Execute(new CImportSnPCommand(view.get(), *doc, "x", data));
        EXPECT_EQ(State(), before);
    }
}

} // namespace
} // namespace channelcmd::test
