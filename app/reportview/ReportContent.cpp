/*
 * Gathers what a report shows and passes it to the document or PDF writers. By channel, each
 * record gets its result columns and freshly drawn images; by plot, new records are made for the
 * view's charts, with images, markers and limit rows taken from the chart and the descriptive text
 * copied from the caller's records. Both ways rely on settings and sample tables already in the
 * records, so FillChannelTables has to run before either. Channel results are read through a
 * temporary trace made by ResultTrace, not through the traces on screen.
 */
#include "app/reportview/ReportContent.h"

#include "app/document/TamrixDoc.h"
#include "app/report/ChannelSettingsTable.h"
#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/JpegEncoder.h"
#include "chart/view/NewPlot.h"
#include "chart/view/NewView.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/format/DisplayFormat.h"
#include "model/format/PlotFormat.h"
#include "model/format/UnitPrefix.h"

#include <QPainter>
#include <memory>

namespace velloran::report {

namespace {
constexpr int kMaterialResults = 8;
constexpr int kFormats[4] = {1, 2, 5, 6}; // e', e'', u', u''
constexpr int kImageWidth = 1366;
constexpr int kImageHeight = 768;

// Makes a new trace on each call, owned by the caller, so changing its format does not touch a
// displayed one. Callers must be ready for null.
std::unique_ptr<CNewTrace> ResultTrace(int channel) {
    return std::unique_ptr<CNewTrace>(
        CreateTrace(*GetActiveMeasMgr(), kMaterialResults, CMeasDataId(channel, 0)));
}
} // namespace

// Clears the old columns first, so a channel without a trace ends up empty rather than with
// earlier results. One trace is then switched through the four formats, and its values are copied
// out after each switch.
void GetChannelResults(int channel, CChannelReportData& r) {
    r.frequencies.clear();
    for (auto* v : {&r.epsReal, &r.epsImag, &r.muReal, &r.muImag}) {
        v->clear();
    }
    std::unique_ptr<CNewTrace> trace = ResultTrace(channel);
    if (!trace) {
        return;
    }
    // Same order as kFormats: entry k of one belongs to entry k of the other.
    std::vector<double>* columns[4] = {&r.epsReal, &r.epsImag, &r.muReal, &r.muImag};
    const CDataContainer* set = trace->GetDataContainer();
    const bool permeability =
        set != nullptr && set->GetData(CDataContainer::kPermeabilityKey) != nullptr;
    for (int k = 0; k < 4; ++k) {
        // Results without a permeability (the arch's TE and TM) give no permeability columns,
        // not the values of the last format the trace could show.
        if (IsPermeabilityFormat(kFormats[k]) && !permeability) {
            continue;
        }
        trace->SetPlotFormat(kFormats[k]);
        *columns[k] = {trace->GetYValues().begin(), trace->GetYValues().end()};
    }
    r.frequencies = {trace->GetFrequencyList().begin(), trace->GetFrequencyList().end()};
    // The columns go no further than the frequencies, nor the frequencies than the columns; an
    // absent column cuts nothing.
    std::size_t n = r.frequencies.size();
    // Starts from the frequency count and shrinks to the shortest filled column. With 201
    // frequencies, columns of 201 and 200 values and no permeability, n becomes 200 and the empty
    // columns stay empty.
    for (auto* v : columns) {
        if (!v->empty()) {
            n = std::min(n, v->size());
        }
    }
    r.frequencies.resize(n);
    for (auto* v : columns) {
        if (!v->empty()) {
            v->resize(n);
        }
    }
}

// Draws the channel's results once per format on a plot that is never shown, and keeps each
// picture as JPEG bytes. Without results the list stays empty. A picture that cannot be encoded is
// left out, so images may be shorter than formats.
void RenderReportImages(int channel, const std::vector<int>& formats,
                        std::vector<std::vector<std::uint8_t>>& images,
                        const std::vector<std::string>& titles) {
    images.clear();
    std::unique_ptr<CNewTrace> trace = ResultTrace(channel);
    // The registry answers every channel with a container: one without points has no results.
    if (!trace || trace->GetFrequencyList().empty()) {
        return;
    }
    // Declared before the chart that refers to it, so it is destroyed after the chart.
    CPlotModel model; // not shown, no listeners
    CNewPlot chart(model);
    // The model takes the trace over and the local pointer is null from here on; the loop reaches
    // the trace only as the model's active one.
    model.InsertTrace(std::move(trace), -1, true);
    model.SetActive(true);
    for (std::size_t k = 0; k < formats.size(); ++k) {
        const int format = formats[k];
        model.SetActiveTracePlotFormat(format);
        // Has to follow the format change, since the scale must fit the values of the new format.
        model.AutoscaleActiveTrace();
        // Formats beyond the end of the titles list get their short name as the title.
        model.SetTitle(k < titles.size() ? titles[k] : PlotFormatShortName(format));
        model.SetSubtitle("");
        QImage image(kImageWidth, kImageHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is encoded; a painter must not be
            // active on the image any longer by then.
            QPainter p(&image);
            chart.DrawForReport(p, {0, 0, kImageWidth, kImageHeight});
        }
        std::vector<std::uint8_t> jpeg = EncodeJpeg(image);
        if (!jpeg.empty()) {
            images.push_back(std::move(jpeg));
        }
    }
}

// Groups rows by marker number, not by trace: table[n - 1] holds marker n of each trace that has
// it switched on, in trace order. All ten groups are cleared first, so a missing chart leaves them
// empty.
void FillPlotMarkerTable(CNewView& view, int chartIndex,
                         std::array<std::vector<ReportMarkerRow>, 10>& table) {
    for (auto& group : table) {
        group.clear();
    }
    CPlotModel* chart = view.GetPlot(chartIndex);
    if (chart == nullptr) {
        return;
    }
    for (int t = 0; t < chart->GetTraceCount(); ++t) {
        CNewTrace* trace = chart->GetTrace(t);
        if (trace == nullptr) {
            continue;
        }
        const int format = trace->GetPlotFormat();
        for (int n = 1; n <= 10; ++n) {
            // Marker 10 is stored under index 0, so n runs from 1 to 10 while the lookup goes 1 to
            // 9 and then 0. Its rows still land in the last group, table[9].
            CMarker* marker = trace->GetMarker(n == 10 ? 0 : n);
            if (marker == nullptr || !marker->IsOn()) {
                continue;
            }
            ReportMarkerRow row;
            row.markerNumber = n;
            row.traceLabel = trace->GetLabelText();
            row.formatName = PlotFormatLongName(format);
            row.stimulus = marker->GetPosition();
            double x = 0.0;
            double y = 0.0;
            // Takes the trace's values at the marker's stimulus, which may lie between two
            // measured points.
            trace->InterpolateAt(row.stimulus, x, y);
            const CDisplayFormat* shown = trace->GetDisplayFormat();
            // These formats report x and y as two readouts. Without a display format, the readouts
            // are empty text.
            if (format == 4 || format == 8 || format == 13) {
                row.twoReadouts = true;
                row.firstReadout = shown != nullptr ? shown->FormatX(x, true) : "";
                row.secondReadout = shown != nullptr ? shown->FormatY(y, true) : "";
            } else if (format == 14) { // Smith chart: resistance and reactance of 50 Ohm
                // x and y are the real and imaginary parts of the reflection coefficient, turned
                // into 50 * (1 + r) / (1 - r). For x = 0.5, y = 0, d is 0.25 and the result is 150
                // Ohm and 0 Ohm; for x = 0, y = 1, d is 2 and it is 0 Ohm and 50 Ohm.
                const double d = (1 - x) * (1 - x) + y * y;
                row.twoReadouts = true;
                row.firstReadout =
                    FormatWithAutoUnit(50 * (1 - x * x - y * y) / d, "Ohm", "Ohm", true);
                row.secondReadout = FormatWithAutoUnit(50 * 2 * y / d, "Ohm", "Ohm", true);
            } else {
                row.firstReadout = shown != nullptr ? shown->FormatY(y, true) : "";
            }
            table[static_cast<std::size_t>(n - 1)].push_back(row);
        }
    }
}

// Makes one group for each trace that passes the filter below, with one row per point. Skipped
// traces leave no gap, so a group's index is not the trace's index; the row's label tells them
// apart.
void FillPlotLimitTestTable(CNewView& view, int chartIndex,
                            std::vector<std::vector<ReportLimitRow>>& table) {
    table.clear();
    CPlotModel* chart = view.GetPlot(chartIndex);
    if (chart == nullptr) {
        return;
    }
    for (int t = 0; t < chart->GetTraceCount(); ++t) {
        CNewTrace* trace = chart->GetTrace(t);
        if (trace == nullptr || trace->GetDataKind() != 1 || trace->GetLimitTestResult() == 2) {
            continue;
        }
        const auto& upper = trace->GetUpperBounds();
        const auto& lower = trace->GetLowerBounds();
        const auto& f = trace->GetFrequencyList();
        const auto& y = trace->GetYValues();
        const auto& fail = trace->GetLimitPointResults();
        std::vector<ReportLimitRow> group;
        // The upper bounds set the number of rows. A shorter lower list leaves the row's initial
        // lower value in place, and a missing point result is entered as 0.
        for (std::size_t i = 0; i < upper.size(); ++i) {
            ReportLimitRow row;
            row.traceLabel = trace->GetLabelText();
            row.formatName = PlotFormatLongName(trace->GetPlotFormat());
            // Entries beyond what the trace holds have no point to report.
            if (i >= f.size() || i >= y.size()) {
                break;
            }
            row.stimulus = f[i];
            row.response = y[i];
            row.fail = i < fail.size() ? fail[i] : 0;
            row.upper = upper[i];
            row.lower = i < lower.size() ? lower[i] : row.lower;
            group.push_back(row);
        }
        table.push_back(std::move(group));
    }
}

// Overwrites the four table lists of each record; a record whose channel is no longer in the
// document keeps what it had. The analyzer is asked again for each record, so this talks to the
// instrument.
void FillChannelTables(const CTamrixDoc& doc, std::vector<CChannelReportData*>& records) {
    for (CChannelReportData* r : records) {
        const CLine* line = doc.channels.GetChannel(r->channelNumber);
        if (line == nullptr) {
            continue;
        }
        // The analyzer says what it runs with; the channel's settings may be placeholders.
        ChannelReportTables t = FillChannelSettingsTable(*line, doc.GetInstrumentId(),
                                                         "Velloran 0.1", ReadAnalyzerBack(*line));
        // The report's table is the last measurement's, made before any later sweep change.
        const std::unique_ptr<CNewTrace> results = ResultTrace(r->channelNumber);
        // The sweep rows are corrected while t is still whole; the lists are moved into the record
        // right after. Without a container, the channel's own sweep stays in the table.
        if (const CDataContainer* set = results ? results->GetDataContainer() : nullptr) {
            ShowMeasuredSweep(t, line->sweep, set->GetFrequencies());
        }
        r->settingsLabels = std::move(t.settingsLabels);
        r->settingsValues = std::move(t.settingsValues);
        r->sampleLabels = std::move(t.sampleLabels);
        r->sampleValues = std::move(t.sampleValues);
    }
}

// Refreshes results and images inside the caller's records before writing, so the records are
// changed even when the writer reports an error. No records means the default outcome and no call
// to a writer.
ReportOutcome GenerateReportByChannel(const CReportSettings& settings,
                                      std::vector<CChannelReportData*>& records,
                                      const ReportWriters& writers,
                                      const std::vector<int>& imageFormats) {
    ReportOutcome outcome;
    std::vector<const CChannelReportData*> list;
    for (CChannelReportData* r : records) {
        GetChannelResults(r->channelNumber, *r);
        r->imageFormats = imageFormats;
        // Uses the record's own titles, matched to the formats by position.
        RenderReportImages(r->channelNumber, r->imageFormats, r->images, r->imageTitles);
        list.push_back(r);
    }
    if (list.empty()) {
        return outcome;
    }
    // The first record's file type decides for the whole report: ".html" goes to the document
    // writer, any other value to the PDF writer. Only the PDF way can set a warning.
    if (records.front()->fileType == ".html") {
        const WordReportResult w = WriteDocumentReport(settings, list, writers.word);
        outcome.written = w.written;
        outcome.error = w.error;
        return outcome;
    }
    const PdfReportResult p = WritePdfReportByChannel(settings, list, writers.pdf);
    outcome.written = p.written;
    outcome.error = p.error;
    outcome.warning = p.logoWarning;
    return outcome;
}

// Writes a PDF with one record for each chart that has a channel with a matching record. The
// caller's records are only read. If no chart qualifies, the writer is not called and the default
// outcome is returned.
ReportOutcome GenerateReportByPlot(CNewView& view, const CReportSettings& settings,
                                   const std::vector<CChannelReportData*>& records,
                                   const ReportWriters& writers) {
    ReportOutcome outcome;
    if (records.empty()) {
        return outcome;
    }
    std::vector<std::unique_ptr<CChannelReportData>> made;
    for (int c = 0; c < view.GetPlotCount(); ++c) {
        CPlotModel* chart = view.GetPlot(c);
        int channel = -1;
        // The first channel number that is not negative speaks for the chart: traces with channels
        // -1, 3 and 5 give 3. A missing chart leaves channel at -1 and is skipped below.
        for (int t = 0; chart != nullptr && t < chart->GetTraceCount() && channel < 0; ++t) {
            if (CNewTrace* trace = chart->GetTrace(t)) {
                channel = trace->GetChannel();
            }
        }
        if (channel < 0) {
            continue; // a chart without a channel's trace is left out
        }
        const CChannelReportData* source = nullptr;
        for (const CChannelReportData* r : records) {
            if (r->channelNumber == channel) {
                source = r; // the last one when several carry the channel
            }
        }
        if (source == nullptr) {
            continue;
        }
        // A new record per chart, because two charts may show the same channel and each needs its
        // own images, markers and limits.
        auto r = std::make_unique<CChannelReportData>();
        r->channelNumber = channel;
        r->equipmentLines = source->equipmentLines;
        r->equipment = source->equipment;
        r->sampleLines = source->sampleLines;
        r->sample = source->sample;
        r->otherLines = source->otherLines;
        r->other = source->other;
        r->settingsLabels = source->settingsLabels;
        r->settingsValues = source->settingsValues;
        r->sampleLabels = source->sampleLabels;
        r->sampleValues = source->sampleValues;
        // Path, file type and frequency unit hold for the whole report, so they come from the
        // first record and not from the channel's.
        r->reportPath = records.front()->reportPath;
        r->fileType = records.front()->fileType;
        r->frequencyUnit = records.front()->frequencyUnit;
        std::vector<int> sizes;
        view.GetPlotImage(c, r->images, sizes);
        FillPlotMarkerTable(view, c, r->markers);
        FillPlotLimitTestTable(view, c, r->limits);
        made.push_back(std::move(r));
    }
    if (made.empty()) {
        return outcome;
    }
    // Holds plain pointers into made, which must stay alive until the writer has returned.
    std::vector<const CChannelReportData*> list;
    for (const auto& r : made) {
        list.push_back(r.get());
    }
    const PdfReportResult p = WritePdfReportByPlot(settings, list, writers.pdf);
    outcome.written = p.written;
    outcome.error = p.error;
    outcome.warning = p.logoWarning;
    return outcome;
}

} // namespace velloran::report
