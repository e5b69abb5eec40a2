#pragma once
// "Measurement Report..." as every method application runs it: the options dialog over the
// channels' report records (kept by the view between runs, in the channel manager's order),
// then the application's settings tables and the report by channel or by chart, PDF or
// word-processor document. The application gives its title, template, picture formats and
// settings tables.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CChannelReportData;
class CNewView;
class QWidget;

namespace frame {

struct ReportJob {
    const char* title = "";
    // The word-processor template of the build tree; the installed one beside the program
    // (share/velloran/HTML_Word_Template, the same file name) is preferred.
    std::filesystem::path templatePath;
    // The plot formats of each channel's pictures, in order.
    std::vector<int> imageFormats;
    // Fills the records' settings tables; false with why when the report cannot be made.
    std::function<bool(std::vector<CChannelReportData*>& records, std::string& why)> fillTables;
};

// channels: the numbers of the document's channels in the channel manager's order.
void RunMeasurementReport(CNewView& view, const std::vector<int>& channels, const ReportJob& job,
                          QWidget* parent);

// The same over a channel manager's channels.
template <class Manager>
void RunMeasurementReport(CNewView& view, const Manager& channels, const ReportJob& job,
                          QWidget* parent) {
    std::vector<int> numbers;
    for (int number = 1; number <= channels.GetSlotCount(); ++number)
        if (channels.GetChannel(number) != nullptr)
            numbers.push_back(number);
    RunMeasurementReport(view, numbers, job, parent);
}

// The template the report uses: the installed one when it is there, else job's own.
std::filesystem::path ReportTemplate(const std::filesystem::path& buildTemplate);

} // namespace frame
