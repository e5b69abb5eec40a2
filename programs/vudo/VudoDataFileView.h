#pragma once
// The chart view as the data files read it: the active chart's titles, the traces of one or of
// every chart, and the date of the active trace's data.

#include "app/datafiles/DataFileDialogs.h"

class CNewView;

namespace vudo {

class VudoDataFileView : public datafiles::DataFileView {
public:
    explicit VudoDataFileView(CNewView*& view) : view_(view) {}
    std::optional<std::pair<std::string, std::string>> ActiveChartTitles() override;
    std::vector<datafiles::CsvChart> Charts(bool activeTraceOnly) override;
    std::optional<std::int64_t> ActiveTraceDate() override;

private:
    CNewView*& view_;
};

} // namespace vudo
