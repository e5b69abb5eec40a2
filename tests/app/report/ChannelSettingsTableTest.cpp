// The rows a report shows of a channel, for the model and holder kinds that change them.

#include "app/report/ChannelSettingsTable.h"

#include "engine/line/Line.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

// Every case starts from this one channel and varies only the model and the holder kind, so a
// difference between two tables comes from those two arguments. Lengths are in MM and frequencies
// in GHz, the units the rows print, so 2.5 is expected as "2.500000 mm" with no conversion to work
// out.
CLine Channel(int model, int holder) {
    CLine line;
    line.options.model = model;
    line.holder.holderType = holder;
    line.holder.lengthUnit = MM;
    line.holder.holderLength = 10;
    line.holder.distanceToSample = 2.5;
    line.holder.sampleThickness = 3;
    line.holder.cutoffFrequency = 6.557;
    line.holder.cutoffUnit = "GHz";
    line.sweep.startFrequency = 8.2;
    line.sweep.startUnit = "GHz";
    line.sweep.stopFrequency = 12.4;
    line.sweep.stopUnit = "GHz";
    line.sweep.numPoints = 201;
    line.sweep.sourcePower = -5;
    // The fraction is there on purpose: the row is expected to read "999 Hz", so the bandwidth is
    // cut to whole hertz, not rounded up to 1000.
    line.sweep.ifBandwidth = 999.9;
    return line;
}

TEST(ChannelSettingsTable, RowsByModelAndHolder) {
    const ChannelReportTables waveguide =
        FillChannelSettingsTable(Channel(NRW, WAVEGUIDE), "Trekla T4428W", "Velloran 0.1");
    EXPECT_EQ(waveguide.settingsLabels,
              (Rows{"Instrument", "Frequency", "Number of Points", "Power", "IFBW",
                    "Corvane Q7360R Software", "Measurement Model", "Sample Holder Type",
                    "Cutoff Frequency", "Sample Holder Length", "Distance to Sample"}));
    // Values pair with labels by position: index 8 is "Cutoff Frequency" above and "6.557000 GHz"
    // here. A row added to one list alone would shift every later pair.
    EXPECT_EQ(waveguide.settingsValues,
              (Rows{"Trekla T4428W", "8.20 GHz ~ 12.40 GHz", "201", "-5.00 dBm", "999 Hz",
                    "Velloran 0.1", "Reflection/Transmission Mu and Epsilon", "Waveguide",
                    "6.557000 GHz", "10.000000 mm", "2.500000 mm"}));
    EXPECT_EQ(waveguide.sampleLabels, Rows{"Sample Thickness"});
    EXPECT_EQ(waveguide.sampleValues, Rows{"3.000000 mm"});

    // Index 8 is the row right after the holder type. A waveguide has its cutoff frequency there,
    // a free-space holder its metal plate thickness.
    const auto freeSpace = FillChannelSettingsTable(Channel(NRW, FREESPACE), "", "");
    EXPECT_EQ(freeSpace.settingsLabels[8], "Metal Plate Thickness");

    // With this model the list ends at the holder length, so no distance to the sample follows it,
    // and the sample's row gets another label.
    const auto twoThickness = FillChannelSettingsTable(Channel(TWO_THICKNESS, COAX), "", "");
    EXPECT_EQ(twoThickness.settingsLabels.back(), "Sample Holder Length");
    EXPECT_EQ(twoThickness.sampleLabels, Rows{"Single Sample Thickness"});
    EXPECT_EQ(twoThickness.settingsValues[6],
              "Reflection-Only Mu and Epsilon Single/Double Thickness");

    // Here the list already ends at the holder type: no length or distance comes after it, and the
    // sample table has no rows at all.
    const auto ht = FillChannelSettingsTable(Channel(HT_LOW_LOSS, COAX), "", "");
    EXPECT_EQ(ht.settingsLabels.back(), "Sample Holder Type");
    EXPECT_TRUE(ht.sampleLabels.empty());
    EXPECT_EQ(ht.settingsValues[6], "Transmission Epsilon HT");
}

// The placeholders (-100 dBm, -1 Hz: "keep the analyzer's value") are never printed: the
// analyzer's reading is, else the row is left out.
TEST(ChannelSettingsTable, PowerAndIfbwAreTheAnalyzersOrLeftOut) {
    // Both settings are placeholders and no readback is passed, so neither row has a source. With
    // both gone, the software row moves up from index 5 to index 3, right after the number of
    // points.
    CLine line = Channel(NRW, COAX);
    line.sweep.sourcePower = -100;
    line.sweep.ifBandwidth = -1;
    const auto unknown = FillChannelSettingsTable(line, "", "");
    EXPECT_EQ(std::count(unknown.settingsLabels.begin(), unknown.settingsLabels.end(), "Power"), 0);
    EXPECT_EQ(std::count(unknown.settingsLabels.begin(), unknown.settingsLabels.end(), "IFBW"), 0);
    EXPECT_EQ(unknown.settingsLabels[3], "Corvane Q7360R Software");

    // The line still holds its placeholders, so the two rows can only come from this readback.
    // They return at indexes 3 and 4, their usual places before the software row.
    AnalyzerReadback readback;
    readback.sourcePower = -10;
    readback.ifBandwidth = 3000;
    const auto reported = FillChannelSettingsTable(line, "", "", readback);
    EXPECT_EQ(reported.settingsLabels[3], "Power");
    EXPECT_EQ(reported.settingsValues[3], "-10.00 dBm");
    EXPECT_EQ(reported.settingsLabels[4], "IFBW");
    EXPECT_EQ(reported.settingsValues[4], "3000 Hz");

    // The analyzer's reading wins over the channel's setting.
    const auto both = FillChannelSettingsTable(Channel(NRW, COAX), "", "", readback);
    // The channel itself asks for -5 dBm, so -10.00 can only be the readback's value.
    EXPECT_EQ(both.settingsValues[3], "-10.00 dBm");
    // Without an instrument nothing is asked.
    EXPECT_FALSE(ReadAnalyzerBack(line).sourcePower.has_value());
}

// After a sweep change the table still holds the last measurement: the sweep rows are the
// measurement's own, in the sweep's units; an unchanged sweep or no measurement keeps them.
TEST(ChannelSettingsTable, SweepRowsAreTheMeasurementsWhenTheSweepChangedSince) {
    // The channel sweeps 8.2 to 12.4 GHz in 201 points.
    std::vector<double> same(201), fewer(101), wider(201);
    // 201 points span 200 intervals, hence the division by 200: the step is 21 MHz for the same
    // sweep and 50 MHz for the wider one, and index 200 lands on 12.4 GHz and 18 GHz.
    for (int i = 0; i < 201; ++i) {
        same[i] = 8.2e9 + i * 4.2e9 / 200;
        wider[i] = 8.0e9 + i * 10.0e9 / 200;
    }
    // The ends stay at 8.2 and 12.4 GHz with a step of 42 MHz, so only the count tells this
    // measurement from the channel's sweep.
    for (int i = 0; i < 101; ++i)
        fewer[i] = 8.2e9 + i * 4.2e9 / 100;
    struct Case {
        const char* name;
        std::vector<double> measured;
        const char* frequency;
        const char* points;
    } const cases[] = {
        {"no measurement", {}, "8.20 GHz ~ 12.40 GHz", "201"},
        {"the same sweep", same, "8.20 GHz ~ 12.40 GHz", "201"},
        {"fewer points since", fewer, "8.20 GHz ~ 12.40 GHz", "101"},
        {"another range since", wider, "8.00 GHz ~ 18.00 GHz", "201"},
    };
    const CLine line = Channel(NRW, COAX);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is filled anew for each case because ShowMeasuredSweep changes it in place; a
        // shared one would carry the rows of one case into the next.
        ChannelReportTables t = FillChannelSettingsTable(line, "Trekla T4428W", "Velloran 0.1");
        const Rows before = t.settingsLabels;
        ShowMeasuredSweep(t, line.sweep, c.measured);
        // Only values may change. Rows are found by position, so a label added, dropped or moved
        // would break the pairing with the values.
        EXPECT_EQ(t.settingsLabels, before);
        EXPECT_EQ(t.settingsValues[1], c.frequency);
        EXPECT_EQ(t.settingsValues[2], c.points);
    }
}

} // namespace
