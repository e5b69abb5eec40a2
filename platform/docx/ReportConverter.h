#pragma once
// The word-processor report's converter: the page documents of a folder (0.docx, 1.docx, ...)
// are merged into one document, page after page, and LibreOffice, run headless, writes it as
// the report file (HTML with its pictures inside).

#include <chrono>
#include <filesystem>
#include <string>

namespace velloran::docx {

struct ConverterOptions {
    std::string office = "soffice"; // looked up on PATH
    std::chrono::seconds timeLimit{300};
};

// False, with `error` for the operator, when a page cannot be read, the office program cannot
// be started, fails, runs past the time limit or leaves no output; the report path is then
// untouched. Work files go into pages/convert.
bool ConvertPagesToReport(const std::filesystem::path& pages, const std::filesystem::path& report,
                          std::string& error, const ConverterOptions& options = {});

// The page documents of the folder merged into one document at `merged`.
bool MergePages(const std::filesystem::path& pages, const std::filesystem::path& merged,
                std::string& error);

} // namespace velloran::docx
