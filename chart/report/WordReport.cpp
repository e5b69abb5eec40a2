/*
 * Fills one copy of a template per record and hands the folder of pages to a converter that makes
 * the report. WriteDocumentReport runs the job from the wait window to the clean-up and calls
 * FillPage for each record. FillPage drives the filler in a fixed order, from creating the copy to
 * closing it, and Check turns a refused call into a ReportFailed exception. WriteDocumentReport
 * catches that exception itself, so such a failure ends as the result's error text and a message
 * box.
 */
#include "chart/report/WordReport.h"

#include "model/format/PlotFormat.h"
#include "platform/docx/DocumentFiller.h"
#include "platform/operator/Operator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace velloran::report {

namespace fs = std::filesystem;

namespace {
constexpr int kWaitDialog = 173;
constexpr const char* kWaitCaption = "Q7360R Permivo Software";
constexpr const char* kWaitText = "Please wait while the report is being generated...";
constexpr const char* kCaption = "Lumex";
constexpr const char* kTable = "Measurement Data Table";
// Name k goes with picture k of the record, so this order must match the order of the record's
// images.
constexpr const char* kImageFields[4] = {"Er Trace Image", "Ei Trace Image", "Ur Trace Image",
                                         "Ui Trace Image"};

// The last line gets a line break too: the lines "a" and "b" give a text of two lines that ends in
// a break.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Thrown inside the report to end it with the operator's message.
struct ReportFailed {
    std::string message;
};

// Takes the filler besides the outcome so that the message can carry the filler's own error text,
// asked for right after the call that failed.
void Check(bool ok, const docx::DocumentFiller& filler) {
    if (!ok) {
        throw ReportFailed{"The report could not be made: " + filler.Error() + "."};
    }
}

// The unit and factor come from the caller instead of from r, which keeps all pages in the first
// record's unit even when records differ.
void FillPage(docx::DocumentFiller& filler, const CReportSettings& s, const CChannelReportData& r,
              bool first, const fs::path& templatePath, const fs::path& page,
              const std::string& unit, double factor) {
    Check(filler.CreateFromTemplate(templatePath, page), filler);
    Check(filler.OpenDocument(page), filler);
    if (first) {
        const std::pair<const char*, const std::string*> fields[] = {
            {"Report Title", &s.title},  {"Company Name", &s.company}, {"Address L1", &s.address1},
            {"Address L2", &s.address2}, {"Address L3", &s.address3},  {"Phone", &s.phone}};
        for (const auto& [name, value] : fields) {
            Check(filler.SetTextField(name, *value), filler);
        }
    }
    Check(filler.SetTextField("Channel Title", "Channel " + std::to_string(r.channelNumber)),
          filler);
    // The labels lead: with three labels and two values the third field is set to an empty text,
    // and values beyond the last label are ignored.
    for (std::size_t i = 0; i < r.settingsLabels.size(); ++i) {
        Check(filler.SetTextField(r.settingsLabels[i],
                                  i < r.settingsValues.size() ? r.settingsValues[i] : ""),
              filler);
    }
    for (std::size_t i = 0; i < r.sampleLabels.size(); ++i) {
        Check(filler.SetTextField(r.sampleLabels[i],
                                  i < r.sampleValues.size() ? r.sampleValues[i] : ""),
              filler);
    }
    for (const auto& [name, text] : r.pageFields) {
        Check(filler.SetTextField(name, text), filler);
    }
    const std::pair<const char*, const std::vector<std::string>*> comments[] = {
        {"Equipment and Settings Comments", &r.equipmentLines},
        {"Sample Description Comments", &r.sampleLines},
        {"Overall Comments", &r.otherLines}};
    for (const auto& [name, lines] : comments) {
        if (!lines->empty()) {
            Check(filler.SetTextField(name, Lines(*lines)), filler);
        }
    }
    // A method with fewer pictures (the permittivity alone) leaves the other fields unfilled;
    // closing the page removes them.
    for (std::size_t k = 0; k < std::min<std::size_t>(4, r.images.size()); ++k) {
        Check(filler.SetImageField(kImageFields[k], r.images[k]), filler);
    }
    // One filled list is enough for five columns. The choice is made once per page, so the rows of
    // a table do not differ in width.
    const bool permeability = !r.muReal.empty() || !r.muImag.empty();
    Check(filler.SetTextField("Frequency Unit", unit), filler);
    Check(filler.BeginTable(kTable), filler);
    for (std::size_t j = 0; j < r.frequencies.size(); ++j) {
        // A curve may be shorter than the frequency list; its missing points print as 0.000000
        // instead of being read past the end.
        auto at = [j](const std::vector<double>& v) { return j < v.size() ? v[j] : 0.0; };
        char row[200];
        // Only the frequency is scaled: with a factor of 1e9 a stored 2.5e9 prints as 2.500000.
        if (permeability)
            std::snprintf(row, sizeof row, "%f,%f,%f,%f,%f", r.frequencies[j] / factor,
                          at(r.epsReal), at(r.epsImag), at(r.muReal), at(r.muImag));
        else
            std::snprintf(row, sizeof row, "%f,%f,%f", r.frequencies[j] / factor, at(r.epsReal),
                          at(r.epsImag));
        Check(filler.AddTableRow(kTable, row, 44), filler);
    }
    Check(filler.EndTable(kTable), filler);
    Check(filler.CloseDocument(), filler);
}
} // namespace

fs::path ReportTemporaryFolder(const fs::path& documentsFolder) {
    return documentsFolder / "Corvane Velloran" / "ReportTempCache";
}

fs::path DefaultDocumentsFolder() {
    // An empty variable counts as unset; taken as it is, it would give the empty path that means
    // an unknown folder.
    if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg != nullptr && *xdg != '\0') {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        return {};
    }
    std::error_code ec;
    const fs::path documents = fs::path(home) / "Documents";
    // With the error code passed in, a failed look-up does not throw but counts as "no such
    // folder" and falls back to home.
    return fs::is_directory(documents, ec) ? documents : fs::path(home);
}

WordReportResult WriteDocumentReport(const CReportSettings& settings,
                                     const std::vector<const CChannelReportData*>& records,
                                     const WordReportOptions& options) {
    WordReportResult result;
    // With nothing to report the result has neither written set nor an error, and no window or
    // message appears.
    if (records.empty() || records.front() == nullptr) {
        return result;
    }
    op::Operator& ui = op::Current();
    std::unique_ptr<op::StatusWindow> wait = ui.CreateStatusWindow(kWaitDialog);
    if (wait) {
        wait->SetTitle(kWaitCaption);
        wait->SetText(kWaitText);
        wait->Center();
        wait->Show();
    }
    // Gives the wait window a chance to be drawn before the work below keeps this thread busy.
    ui.PumpMessages();
    const fs::path folder = ReportTemporaryFolder(options.documentsFolder);
    std::error_code ec;
    try {
        if (options.documentsFolder.empty()) {
            throw ReportFailed{"The report could not be made: the documents folder is unknown."};
        }
        // The converter is told the folder but not the number of pages, so a page left from a
        // longer report could slip into this one.
        fs::remove_all(folder, ec); // a folder left by an interrupted report
        fs::create_directories(folder, ec);
        if (ec) {
            throw ReportFailed{"The report could not be made: the folder " + folder.string() +
                               " cannot be made (" + ec.message() + ")."};
        }
        const CChannelReportData& first = *records.front();
        const std::string unit = first.frequencyUnit;
        const double factor = GetFrequencyUnitFactor(unit);
        docx::DocumentFiller filler;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const CChannelReportData& r = *records[i];
            // One picture per format the record asks for (the transmission line's four when
            // it names none).
            const std::size_t pictures = r.imageFormats.empty() ? 4 : r.imageFormats.size();
            // A record that names two formats passes with two pictures, while one that names none
            // needs four. The check comes before the page is made.
            if (r.images.size() < pictures) {
                throw ReportFailed{"The report could not be made: channel " +
                                   std::to_string(r.channelNumber) + " has no results to show."};
            }
            // The name is the record's index, 0.docx for the first, and not its channel number, so
            // two records of one channel still get separate pages.
            FillPage(filler, settings, r, i == 0, options.templatePath,
                     folder / (std::to_string(i) + ".docx"), unit, factor);
        }
        std::string why;
        // The report path is first handed on here, after all pages are filled, so a failure in an
        // earlier step cannot touch an existing report.
        if (!docx::ConvertPagesToReport(folder, first.reportPath, why, options.converter)) {
            throw ReportFailed{"The report could not be made: " + why + "."};
        }
        result.written = true;
    } catch (const ReportFailed& failure) {
        result.error = failure.message;
    }
    // Success and a caught failure both come through here. A removal that fails does not change
    // the result.
    fs::remove_all(folder, ec);
    // Closed before the message box, so the operator is not asked to wait and to answer at the
    // same time.
    wait.reset();
    if (!result.error.empty()) {
        ui.MessageBox(result.error, kCaption, op::kOk | op::kIconExclamation);
    }
    return result;
}

} // namespace velloran::report
