#pragma once
// The word-processor measurement report: one page document per channel made from the
// template and filled with the channel's fields, pictures and data table, then merged and
// converted into the report file (HTML) by the converter.

#include "chart/report/ChannelReportData.h"
#include "chart/report/ReportSettings.h"
#include "platform/docx/ReportConverter.h"

#include <filesystem>
#include <string>
#include <vector>

namespace velloran::report {

struct WordReportOptions {
    std::filesystem::path templatePath;    // TransmissionLineTemplate.docx
    std::filesystem::path documentsFolder; // the user's documents folder; empty: unknown
    docx::ConverterOptions converter;
};

struct WordReportResult {
    bool written = false;
    std::string error; // shown to the operator as well
};

// The temporary folder of the pages: <documents>/Corvane Velloran/ReportTempCache.
std::filesystem::path ReportTemporaryFolder(const std::filesystem::path& documentsFolder);

// The user's documents folder: XDG_DOCUMENTS_DIR, else ~/Documents when it exists, else home.
std::filesystem::path DefaultDocumentsFolder();

// Writes the report at the first record's report path. Every failure is told to the operator,
// closes the wait window and removes the temporary folder; the report path is then untouched.
WordReportResult WriteDocumentReport(const CReportSettings& settings,
                                     const std::vector<const CChannelReportData*>& records,
                                     const WordReportOptions& options);

} // namespace velloran::report
