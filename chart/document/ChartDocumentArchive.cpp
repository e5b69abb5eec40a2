// The document's part of the setup file, and the reset that precedes every load.

#include "chart/document/ChartDocument.h"

#include "chart/limit/LimitTestMgr.h"
#include "chart/math/TraceMathMgr.h"
#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainerMgr.h"
#include "model/containers/DataMemoryMgr.h"

#include <stdexcept>

void CChartDocument::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        GetDataContainerArray()->Serialize(ar);
        GetActiveMeasMgr()->Serialize(ar);
        GetDataMemoryMgr()->Serialize(ar);
        GetTraceMathMgr()->Serialize(ar);
        GetScreenTraceMgr()->Serialize(ar);
        ar.WriteInt32(GetPlotCount());
        for (auto& c : charts)
            c->Serialize(ar);
        ar.WriteByte(coupledMarkers ? 1 : 0);
        GetLimitTestMgr()->Serialize(ar);
        ar.WriteInt32(static_cast<int>(reports.size()));
        for (auto& [channel, record] : reports) {
            ar.WriteInt32(channel);
            record->Serialize(ar);
        }
        reportSettings.Serialize(ar);
        return;
    }
    const int schema = ar.ReadInt32();
    if (schema < 1 || schema > 3)
        CArchiveException::ThrowBadSchema(schema);
    // The undo steps of the last setup hold its traces and containers, which are replaced.
    GetCommandHistory().Clear();
    DeleteAllCharts();
    // The last setup's holders go before the containers they point into are replaced: a
    // trace or operand left over would otherwise release a deleted container.
    RemoveHolders();
    GetDataContainerArray()->Serialize(ar);
    GetActiveMeasMgr()->Serialize(ar);
    GetDataMemoryMgr()->Serialize(ar);
    GetTraceMathMgr()->Serialize(ar);
    GetScreenTraceMgr()->Serialize(ar);
    coupledMarkers = false;
    const int count = ar.ReadInt32();
    if (count < 0)
        throw CArchiveException(CArchiveException::badCount);
    // A chart record takes well over 32 bytes: a count beyond the stream is damage.
    ar.RequireBytes(static_cast<std::uint64_t>(count) * 32);
    for (int i = 0; i < count; ++i) {
        auto chart = MakePlot();
        CPlotModel* c = chart.get();
        charts.push_back(std::move(chart));
        c->Serialize(ar);
    }
    ActiveTraceChanged();
    ChartsChanged();
    coupledMarkers = ar.ReadByte() != 0;
    if (schema >= 2)
        GetLimitTestMgr()->Serialize(ar);
    if (schema >= 3) {
        reports.clear();
        const int records = ar.ReadInt32();
        if (records < 0)
            throw CArchiveException(CArchiveException::badCount);
        ar.RequireBytes(static_cast<std::uint64_t>(records) * 8);
        for (int i = 0; i < records; ++i) {
            const int channel = ar.ReadInt32();
            auto record = std::make_unique<CChannelReportData>();
            record->Serialize(ar);
            reports[channel] = std::move(record);
        }
        reportSettings.Serialize(ar);
    }
    Repaint();
}

void CChartDocument::RemoveHolders() {
    // Holders before what they hold: a trace releases its container when it goes.
    GetScreenTraceMgr()->RemoveAll();
    GetTraceMathMgr()->RemoveAll();
    GetDataMemoryMgr()->RemoveAll();
    GetActiveMeasMgr()->RemoveAll();
}

void CChartDocument::ResetView() {
    DeleteAllCharts();
    RemoveHolders();
    GetDataContainerArray()->DeleteAll();
    // What "New Chart" does, outside the history.
    AddNewPlot();
}

bool CChartDocument::LoadOrReset(CArchive& ar) {
    try {
        Serialize(ar);
        return true;
    } catch (const CArchiveException&) {
        ResetView();
        return false;
    } catch (const std::invalid_argument&) {
        // The registries refuse a record that contradicts another (one id twice, a
        // reference to no container) this way: damaged all the same.
        ResetView();
        return false;
    }
}
