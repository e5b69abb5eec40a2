// Feeds arbitrary bytes to the chart document as a setup file's view section, without a
// window. Whatever the input, the load either succeeds or resets the document to one empty
// chart (an archive error); a loaded section is written, and that writing loads again and
// writes the same bytes.

#include "chart/document/ChartDocument.h"
#include "chart/limit/LimitTestMgr.h"
#include "chart/math/TraceMathMgr.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "model/archive/Archive.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainerMgr.h"
#include "model/containers/DataMemoryMgr.h"

#include <cstdlib>
#include <vector>

namespace {

// The registries the section fills are process-wide: each input starts from empty ones.
void ClearRegistries() {
    GetCommandHistory().Clear();
    GetScreenTraceMgr()->RemoveAll();
    GetTraceMathMgr()->RemoveAll();
    GetDataMemoryMgr()->RemoveAll();
    GetActiveMeasMgr()->RemoveAll();
    GetDataContainerArray()->DeleteAll();
    *GetLimitTestMgr() = CLimitTestMgr();
}

std::vector<std::uint8_t> Written(CChartDocument& doc) {
    std::vector<std::uint8_t> bytes;
    CArchive out(bytes);
    doc.Serialize(out);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ClearRegistries();
    std::vector<std::uint8_t> first;
    {
        CChartDocument doc;
        CArchive in(data, size);
        if (!doc.LoadOrReset(in)) {
            // A damaged section leaves one empty chart, never a half-loaded document.
            if (doc.GetPlotCount() != 1 || doc.GetPlot(0)->GetTraceCount() != 0)
                std::abort();
            ClearRegistries();
            return 0;
        }
        first = Written(doc);
    }
    ClearRegistries();
    {
        CChartDocument doc;
        CArchive in(first.data(), first.size());
        if (!doc.LoadOrReset(in))
            std::abort();
        if (Written(doc) != first)
            std::abort();
    }
    ClearRegistries();
    return 0;
}
