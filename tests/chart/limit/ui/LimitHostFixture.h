#pragma once
// A limit-line host over real chart models (traces on containers of known values) with an
// active chart and an in-memory file store that records what the editor saved and loads what
// a test put there.

#include "chart/limit/ui/LimitLineHost.h"
#include "model/format/PlotFormat.h"
#include "tests/chart/plot/PlotFixture.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ChartsHost : public ILimitLineHost, public PlotFixture {
public:
    std::vector<std::unique_ptr<CPlotModel>> charts;
    bool hasView = true;
    int active = -1;
    int refreshes = 0;
    std::map<std::string, std::vector<LimitLine>> files; // by path
    std::vector<std::string> saved, loaded, imported;    // paths, in order

    CPlotModel& AddChart() {
        charts.push_back(std::make_unique<CPlotModel>(&screen, &global));
        return *charts.back();
    }
    CPlotModel* Active() const {
        return hasView && active >= 0 ? charts[static_cast<std::size_t>(active)].get() : nullptr;
    }

    bool HasActiveView() const override { return hasView; }
    int GetActiveChartIndex() const override { return Active() != nullptr ? active : -1; }
    CLimitTestMgr* GetActiveChartLimits() override {
        return Active() != nullptr ? Active()->GetLimitTestSettings() : nullptr;
    }
    ILimitTestTarget* GetActiveChartTraces() override { return Active(); }
    int GetActiveTraceChannel() const override {
        CNewTrace* t = Active() != nullptr ? Active()->GetActiveTrace() : nullptr;
        return t != nullptr ? t->GetChannel() : -1;
    }
    void RefreshActiveView() override { ++refreshes; }
    // The framework's formats and names unless a test gives the application's own.
    std::vector<int> targetFormats = BuildLimitLineFormats();
    std::map<int, std::string> targetNames;
    std::vector<int> GetTargetFormats() const override { return targetFormats; }
    std::string GetTargetName(int format) const override {
        const auto it = targetNames.find(format);
        return it != targetNames.end() ? it->second : PlotFormatShortName(format);
    }
    bool SaveLimitLines(const std::string& path, const std::vector<LimitLine>& lines) override {
        saved.push_back(path);
        files[path] = lines;
        return true;
    }
    std::optional<std::vector<LimitLine>> LoadLimitLines(const std::string& path) override {
        loaded.push_back(path);
        const auto it = files.find(path);
        return it != files.end() ? std::optional(it->second) : std::nullopt;
    }
    std::optional<std::vector<LimitLine>> ImportLimitLines(const std::string& path) override {
        imported.push_back(path);
        const auto it = files.find(path);
        return it != files.end() ? std::optional(it->second) : std::nullopt;
    }
};
