// The rows a report shows of a channel, for the model and holder kinds that change them.

#include "app/report/ChannelSettingsTable.h"

#include "engine/line/Line.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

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
    EXPECT_EQ(waveguide.settingsValues,
              (Rows{"Trekla T4428W", "8.20 GHz ~ 12.40 GHz", "201", "-5.00 dBm", "999 Hz",
                    "Velloran 0.1", "Reflection/Transmission Mu and Epsilon", "Waveguide",
                    "6.557000 GHz", "10.000000 mm", "2.500000 mm"}));
    EXPECT_EQ(waveguide.sampleLabels, Rows{"Sample Thickness"});
    EXPECT_EQ(waveguide.sampleValues, Rows{"3.000000 mm"});

    const auto freeSpace = FillChannelSettingsTable(Channel(NRW, FREESPACE), "", "");
    EXPECT_EQ(freeSpace.settingsLabels[8], "Metal Plate Thickness");

    const auto twoThickness = FillChannelSettingsTable(Channel(TWO_THICKNESS, COAX), "", "");
    EXPECT_EQ(twoThickness.settingsLabels.back(), "Sample Holder Length");
    EXPECT_EQ(twoThickness.sampleLabels, Rows{"Single Sample Thickness"});
    EXPECT_EQ(twoThickness.settingsValues[6],
              "Reflection-Only Mu and Epsilon Single/Double Thickness");

    const auto ht = FillChannelSettingsTable(Channel(HT_LOW_LOSS, COAX), "", "");
    EXPECT_EQ(ht.settingsLabels.back(), "Sample Holder Type");
    EXPECT_TRUE(ht.sampleLabels.empty());
    EXPECT_EQ(ht.settingsValues[6], "Transmission Epsilon HT");
}

} // namespace
