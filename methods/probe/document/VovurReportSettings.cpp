/*
 * Fills a channel's report record with label and value rows describing its analyzer, sweep and
 * calibration standards. The settings come from the channel, while power and bandwidth also draw
 * on a reading of its analyzer. Labels and values go into two parallel lists, so a row is added to
 * both or to neither.
 */
#include "methods/probe/document/VovurReportSettings.h"

#include "chart/report/ChannelReportData.h"
#include "instruments/core/AnalyzerLevels.h"
#include "methods/probe/document/VovurDataFiles.h"
#include "methods/probe/document/VovurDoc.h"
#include "platform/text/Printf.h"

#include <optional>

namespace vovur::report {

void FillProbeReportSettings(const CVovurDoc& doc, int channel, CChannelReportData& record) {
    using velloran::text::Sprintf;
    // Cleared before the channel is looked up, so an unknown channel leaves an empty record and
    // not the rows of an earlier fill.
    record.settingsLabels.clear();
    record.settingsValues.clear();
    record.sampleLabels.clear();
    record.sampleValues.clear();
    const CProbe* probe = doc.channels.GetChannel(channel);
    if (probe == nullptr)
        return;
    const auto names = datafile::StandardNames(*probe);
    // The analyzer's own power and bandwidth; the channel's -100 dBm and -1 Hz only mean
    // "keep the analyzer's", so without a reading or a setting the row is left out.
    const AnalyzerLevels read = ReadAnalyzerLevels(probe->GetInstrument());
    // Empty when there is nothing to report, which the loop below tests.
    const std::optional<double> power = ReportedPower(read, probe->m_dPower);
    const std::optional<double> ifbw = ReportedIfBandwidth(read, probe->m_dIfBandwidth);
    const std::pair<std::string, std::string> rows[] = {
        {"Instrument", doc.GetInstrumentId()},
        {"Frequency", Sprintf("%.2f %s ~ %.2f %s", probe->m_dStart, probe->m_strStartUnit.c_str(),
                              probe->m_dStop, probe->m_strStopUnit.c_str())},
        {"Number of Points", Sprintf("%d", probe->m_nPoints)},
        {"Power", power ? Sprintf("%.2f dBm", *power) : std::string()},
        {"IFBW", ifbw ? Sprintf("%d Hz", static_cast<int>(*ifbw)) : std::string()},
        {"Corvane Q7360R Software", datafile::ProductLine()},
        {"Vovur Option", datafile::ProbeTypeName(probe->m_nProbeType)},
        {"Calibration Standard 1", names[0]},
        {"Calibration Standard 2", names[1]},
        {"Calibration Standard 3", names[2]},
    };
    for (const auto& [label, value] : rows) {
        // Without a power value, nine of the ten rows remain. The labels are compared as text, so
        // renaming one in the table means renaming it here.
        if ((label == "Power" && !power) || (label == "IFBW" && !ifbw))
            continue;
        record.settingsLabels.push_back(label);
        record.settingsValues.push_back(value);
    }
}

} // namespace vovur::report
