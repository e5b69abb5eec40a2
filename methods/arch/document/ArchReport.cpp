/*
 * Fills the arch channel's record for the report writers. ChannelRecord sets the channel number,
 * has FillReportTables add the equipment table and headings, and then reads the curves from the
 * channel's result set. The record's fields are named for permittivity, but here the real part
 * carries TE and the imaginary part TM, and the headings, formats and column settings all follow
 * that pairing.
 */
#include "methods/arch/document/ArchReport.h"

#include "instruments/core/AnalyzerLevels.h"
#include "methods/arch/document/ArchDataSets.h"
#include "methods/arch/document/ArchDocument.h"
#include "methods/arch/document/DeraIdentity.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/text/Printf.h"

namespace archreport {

using velloran::text::Sprintf;

void FillEquipmentTable(const CArchDoc& doc, int channel, std::vector<std::string>& names,
                        std::vector<std::string>& values) {
    // Cleared before the channel is looked up, so an unknown channel gives an empty table and not
    // the previous rows.
    names.clear();
    values.clear();
    const CArch* arch = doc.channels.GetChannel(channel);
    if (arch == nullptr)
        return;
    // Each channel names its own analyzer: channels may have been measured on different ones.
    names = {"Instrument", "Frequency", "Number of Points"};
    // Names and values are matched by position, so each row added or left out must change both
    // lists. A sweep from 8 to 12.4 GHz reads "8.00 GHz ~ 12.40 GHz".
    values = {arch->InstrumentId(),
              Sprintf("%.2f %s ~ %.2f %s", arch->m_startFrequency, arch->m_startUnit,
                      arch->m_stopFrequency, arch->m_stopUnit),
              Sprintf("%d", arch->m_numPoints)};
    // The analyzer's own power and bandwidth; the channel's -100 dBm and -1 Hz only mean
    // "keep the analyzer's", so without a reading or a setting the row is left out.
    const AnalyzerLevels read = ReadAnalyzerLevels(arch->GetInstrument());
    if (const auto power = ReportedPower(read, arch->m_sourcePower)) {
        names.push_back("Power");
        values.push_back(Sprintf("%.2f dBm", *power));
    }
    if (const auto ifbw = ReportedIfBandwidth(read, arch->m_ifBandwidth)) {
        names.push_back("IFBW");
        values.push_back(Sprintf("%d Hz", static_cast<int>(*ifbw)));
    }
    names.push_back("Corvane Q7360R Software");
    // The offset skips the first eight characters of the version text, which must be at least that
    // long.
    values.push_back(std::string(dera::kAppTitle) + " " + (dera::kVersionText + 8));
}

void FillReportTables(const CArchDoc& doc, CChannelReportData& record) {
    FillEquipmentTable(doc, record.channelNumber, record.settingsLabels, record.settingsValues);
    record.sampleLabels.clear();
    record.sampleValues.clear();
    record.columnNames = {"TE", "TM", "", ""};
    record.pageFields = {{"TE Label", "TE"}, {"TM Label", "TM"}};
    record.imageTitles = {"TE", "TM"};
}

CChannelReportData ChannelRecord(const CArchDoc& doc, int channel) {
    CChannelReportData record;
    record.channelNumber = channel;
    FillReportTables(doc, record);
    const CDataContainer* c = GetActiveMeasMgr()->GetContainer(velloran::arch::kResultType,
                                                               CMeasDataId(channel, 0));
    std::vector<double> f, x;
    // Both curves must be readable. If TE succeeds and TM fails, epsReal is already filled, which
    // is why the other branch clears all three arrays.
    if (c->valid && c->GetPlotData(1, f, x, record.epsReal) &&
        c->GetPlotData(2, record.frequencies, x, record.epsImag)) {
        record.imageFormats = {1, 2};
    } else {
        record.frequencies.clear();
        record.epsReal.clear();
        record.epsImag.clear();
    }
    return record;
}

void ShowTeAndTmColumns(CReportSettings& settings) {
    // Matches the four headings set in FillReportTables, where the last two are blank.
    settings.columnEpsReal = 1;
    settings.columnEpsImag = 1;
    settings.columnMuReal = 0;
    settings.columnMuImag = 0;
}

} // namespace archreport
