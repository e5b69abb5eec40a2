/*
 * Carries a channel's permittivity and permeability to a PRN file and back. Export takes the
 * titles and the active channel's four result curves and hands them to FormatPrn and WriteWhole.
 * Opening parses the file, lets the operator decide about the titles, and passes a filled trace
 * record to the channel actions, which make the new channel.
 */
#include "app/datafiles/DataFileSupport.h"
#include "app/datafiles/DataFiles.h"
#include "app/datafiles/PrnFile.h"
#include "app/document/TamrixDoc.h"
#include "model/containers/DataContainer.h"
#include "platform/operator/Operator.h"
#include "platform/text/TextFile.h"

#include <filesystem>

namespace datafiles {

namespace op = velloran::op;

bool WritePrnDataFile(DataFileContext& c, const std::string& path) {
    CTamrixDoc& doc = *c.document;
    PrnIncludeChoice choice;
    // Cancel ends the export before any data is collected or the file touched.
    if (!c.dialogs->AskPrnInclude(choice))
        return false;
    std::string title = doc.chartTitle;
    std::string subtitle = doc.chartSubtitle;
    // The active chart's titles take precedence; the document's own serve when there is no view or
    // no active chart.
    if (c.view) {
        if (auto titles = c.view->ActiveChartTitles()) {
            title = titles->first;
            subtitle = titles->second;
        }
    }
    PrnHeader header;
    if (choice.title)
        header.title = title;
    if (choice.subtitle)
        header.subtitle = subtitle;
    if (choice.label && choice.slot >= 0 && choice.slot < 4)
        header.label = doc.legacyTraces[choice.slot].label;
    std::vector<double> f, eReal, eImag, uReal, uImag, x;
    if (const CLine* line = doc.channels.GetActiveChannel()) {
        const CDataContainer& results = ResultsOf(line->GetChannelNumber());
        // The four calls fetch e', e'', u' and u'' and stop at the first that fails. Clearing f
        // then keeps a partial set of curves from being written as rows.
        if (!(results.GetPlotData(1, f, x, eReal) && results.GetPlotData(2, f, x, eImag) &&
              results.GetPlotData(5, f, x, uReal) && results.GetPlotData(6, f, x, uImag)))
            f.clear(); // no results: the header lines only
    }
    return WriteWhole(path, FormatPrn(header, f, eReal, eImag, uReal, uImag), "Save Data File");
}

bool ReadPrnDataFile(DataFileContext& c, const std::string& path) {
    CTamrixDoc& doc = *c.document;
    PrnContents contents;
    try {
        contents = ParsePrn(velloran::text::ReadFileBytes(path, kMaxDataFileBytes));
    } catch (const std::exception& e) {
        op::Current().MessageBox(e.what(), "Open Data File", op::kOk | op::kIconExclamation);
        return false;
    }
    // This test comes before the first change to the document, so a file of another kind leaves it
    // untouched.
    if (!contents.hasColumnLine) {
        op::Current().MessageBox("Improper file type.", "Reading data file", op::kOkCancel);
        return false;
    }
    const PrnHeader& header = contents.header;
    std::string label = header.label.value_or("");
    // A label line in the file sets slot 0 even when its text is empty; a file without one leaves
    // the slot alone.
    if (header.label)
        doc.legacyTraces[0].label = label;
    bool useTitle = false;
    bool useSubtitle = false;
    if (header.title || header.subtitle) {
        PrnOverwriteChoice choice;
        choice.titleEnabled = header.title.has_value();
        choice.subtitleEnabled = header.subtitle.has_value();
        // Cancel here only keeps the present titles; the data is still opened.
        if (c.dialogs->AskPrnOverwrite(choice)) {
            // Requiring the enabled flag as well guarantees that the optional holds a value when
            // it is dereferenced below.
            useTitle = choice.title && choice.titleEnabled;
            useSubtitle = choice.subtitle && choice.subtitleEnabled;
            if (useTitle)
                doc.chartTitle = *header.title;
            if (useSubtitle)
                doc.chartSubtitle = *header.subtitle;
        }
    }
    // The new trace needs a name: "teflon.prn" without a label gives "teflon". This fallback is
    // not stored in slot 0.
    if (label.empty())
        label = std::filesystem::path(path).stem().string();
    ShowOnce(doc, *c.dialogs, kOpenDataFileMessageId,
             "The data trace will be created in a new channel.", "Open Data File");
    CMyTrace record;
    record.frequencies = contents.frequencies;
    record.eArray = contents.permittivity;
    record.uArray = contents.permeability;
    record.hasData = true;
    record.shown = true;
    if (!c.actions) {
        ShowUnavailable("Opening a data file in a new channel");
        return false;
    }
    // Absent titles are passed as empty strings; their use flags are false then, which tells them
    // from a title that is really empty.
    c.actions->OpenDataFile(record, useTitle, header.title.value_or(""), useSubtitle,
                            header.subtitle.value_or(""), label);
    return true;
}

} // namespace datafiles
