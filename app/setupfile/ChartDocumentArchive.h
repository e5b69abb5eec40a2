#pragma once
// The setup file's view section over a chart document, for a program without a window (the
// chart view's own goes through the same document). A file older than the view section gets
// the reset document's one empty chart, unless convert rebuilds its charts from the result
// slots (the application's rule).

#include "app/setupfile/SetupViewArchive.h"

#include <functional>

class CChartDocument;

namespace setupfile {

class ChartDocumentArchive : public SetupViewArchive {
public:
    explicit ChartDocumentArchive(CChartDocument& charts,
                                  std::function<void(CTamrixDoc&)> convert = {});
    bool HasView() const override { return true; }
    void Serialize(CArchive& ar) override;
    void ResetView() override;
    void ConvertLegacyTraces(CTamrixDoc& document) override;

private:
    CChartDocument& charts;
    std::function<void(CTamrixDoc&)> convert;
};

} // namespace setupfile
