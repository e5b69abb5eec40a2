#pragma once
// What the data-file commands ask of the operator and of the chart view, behind seams so the
// rules run headless. The Qt dialogs implement DataFileDialogs; the chart view implements
// DataFileView. To add one: derive and implement every operation; each runs on the UI thread.

#include "app/datafiles/CsvFile.h"
#include "app/datafiles/SaveDataOptions.h"
#include "app/datafiles/SaveSnPOptions.h"
#include "chart/results/MyTrace.h"
#include "model/touchstone/SnPData.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace datafiles {

// The "Save Data File" include choice of a PRN export.
struct PrnIncludeChoice {
    bool title = false;
    bool subtitle = false;
    bool label = false; // hidden option, never offered
    int slot = 0;       // result slot whose label "Label:" would write
};

// The "Open Data File" overwrite choice: only boxes of lines the file has are enabled.
struct PrnOverwriteChoice {
    bool titleEnabled = false;
    bool subtitleEnabled = false;
    bool title = false;
    bool subtitle = false;
};

class DataFileDialogs {
public:
    virtual ~DataFileDialogs() = default;
    // Each returns false after Cancel and leaves its argument as it was then.
    virtual bool AskPrnInclude(PrnIncludeChoice& choice) = 0;
    virtual bool AskPrnOverwrite(PrnOverwriteChoice& choice) = 0;
    virtual bool AskSaveDataOptions(SaveDataOptions& options) = 0;
    virtual bool AskSnPOptions(SaveSnPOptions& options) = 0;
    // The information box with the platform's "do not show this again" check box; true when
    // the operator ticked it.
    virtual bool ShowSuppressible(const std::string& text, const std::string& caption) = 0;
};

// Without windows: every dialog is accepted as preset; the information box goes through the
// operator seam and is never suppressed.
class PresetDataFileDialogs : public DataFileDialogs {
public:
    bool AskPrnInclude(PrnIncludeChoice&) override { return true; }
    bool AskPrnOverwrite(PrnOverwriteChoice&) override { return true; }
    bool AskSaveDataOptions(SaveDataOptions&) override { return true; }
    bool AskSnPOptions(SaveSnPOptions& options) override { return options.CanAccept(); }
    bool ShowSuppressible(const std::string& text, const std::string& caption) override;
};

// One chart's traces as the CSV export collects them.
struct CsvChart {
    int index = 0; // 0-based chart index
    std::vector<CsvTrace> traces;
    // The first trace without channel carries a trace-math definition whose statistics have
    // been computed.
    bool statisticsComputed = false;
};

class DataFileView {
public:
    virtual ~DataFileView() = default;
    // The active chart's title and subtitle; none without an active chart.
    virtual std::optional<std::pair<std::string, std::string>> ActiveChartTitles() = 0;
    // The active trace of the active chart (one chart, one trace) or every chart's traces.
    virtual std::vector<CsvChart> Charts(bool activeTraceOnly) = 0;
    // The time stamp of the active trace's data container, when there is one.
    virtual std::optional<std::int64_t> ActiveTraceDate() = 0;
};

// The undoable channel commands the data files end in (the document's command history).
class DataFileActions {
public:
    virtual ~DataFileActions() = default;
    // "Open Data File": a new channel showing the record's data trace.
    virtual void OpenDataFile(const CMyTrace& record, bool useTitle, const std::string& title,
                              bool useSubtitle, const std::string& subtitle,
                              const std::string& label) = 0;
    // "Import SNP": a new channel described by name, filled from a checked two-port set.
    virtual void ImportSnP(const std::string& name, const CSnPData& data) = 0;
};

} // namespace datafiles
