#pragma once
// A document with its channels and a chart document (no window), and the state the channel
// commands change, written as one line so that a table can give it by hand.

#include "app/channelcmd/ChannelTraces.h"
#include "app/document/TamrixDoc.h"
#include "chart/trace/NewTrace.h"
#include "chart/document/ChartDocument.h"
#include "chart/viewcmd/TraceCommands.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/RegistryProfile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

namespace channelcmd::test {

namespace op = velloran::op;
namespace reg = velloran::registry;

inline std::filesystem::path MakeDir() {
    std::random_device rd;
    auto d = std::filesystem::temp_directory_path() /
             ("velloran-chcmd-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(d);
    return d;
}

class ChannelCommandsTest : public ::testing::Test {
public:
    ChannelCommandsTest()
        : dir(MakeDir()), store(dir / "registry.txt"),
          profile(reg::Profile("Corvane\\Velloran", "Vudo", store)), useOp(oper) {
        GetCommandHistory().Clear();
        // The current measurements are process-wide: each case starts without any.
        GetActiveMeasMgr()->RemoveAll();
        GetDataContainerArray()->DeleteAll();
        doc = std::make_unique<CTamrixDoc>(profile, store, headless);
        view = std::make_unique<CChartDocument>();
        view->OnInitialUpdate();
        ShowData(1, "Data");
    }
    ~ChannelCommandsTest() override {
        GetCommandHistory().Clear();
        view.reset();
        doc.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    CChannelMgr& Channels() { return doc->channels; }

    // A trace of the channel's results in the active chart, outside the history.
    void ShowData(int channel, const std::string& name, int kind = 0) {
        CNewActiveTraceCommand make(&Channels(), view.get(), name, CMeasDataId(channel, kind),
                                    kMaterialResults, kFormatEps1);
        make.Execute();
    }

    // Channels with descriptions and modes, the active one, the charts' traces as
    // name@channel, and the kinds of the type-8 current measurements by channel that hold
    // frequencies (a look-up alone lists an empty container).
    std::string State() {
        std::ostringstream s;
        s << "channels";
        Channels().ResetIterator();
        while (Channels().MoveNext()) {
            const int n = Channels().GetCurrentNumber();
            const CLine* line = Channels().GetChannel(n);
            s << ' ' << n << ":'" << line->GetDescription() << "'/"
              << (line->options.forwardOnly   ? 2
                  : line->options.averageOnly ? 1
                                              : 3);
        }
        s << "; active " << Channels().GetActiveChannelNumber() << ';';
        for (int i = 0; i < view->GetPlotCount(); ++i) {
            s << " [";
            const CPlotModel* chart = view->GetPlot(i);
            for (int t = 0; t < chart->GetTraceCount(); ++t)
                s << (t ? " " : "") << chart->GetTrace(t)->GetName() << '@'
                  << chart->GetTrace(t)->GetChannel();
            s << ']';
        }
        std::map<int, std::set<int>> sets;
        for (const CDataContainer* c : GetActiveMeasMgr()->GetList()) {
            if (c->type == kMaterialResults && !c->GetFrequencies().empty())
                sets[c->id.setupId].insert(c->id.kind);
        }
        s << "; sets";
        for (const auto& [channel, kinds] : sets) {
            s << ' ' << channel << ':';
            for (int k : kinds)
                s << k;
        }
        return s.str();
    }

    std::filesystem::path dir;
    reg::Store store;
    velloran::ui::RegistryProfile profile;
    op::ScriptedOperator oper;
    op::ScopedOperator useOp;
    NoDocumentHost headless;
    std::unique_ptr<CTamrixDoc> doc;
    std::unique_ptr<CChartDocument> view;
};

} // namespace channelcmd::test
