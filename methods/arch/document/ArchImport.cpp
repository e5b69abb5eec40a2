/*
 * Turns one or two Touchstone files into a new arch channel with computed results. Import reads
 * and checks the files first, so a refused file leaves the document as it was; only then does it
 * hand an ImportSnPCommand to the command history. The command copies the active channel, fills in
 * the coefficients, computes the results and stores them as data sets. Result slot 0 is shared
 * with the active channel, so it is borrowed for the computation and then restored. Undo and redo
 * move the finished channel and its traces out and back without computing anything again.
 */
#include "methods/arch/document/ArchImport.h"

#include "app/channelcmd/ChannelTraces.h"
#include "chart/document/ChartDocument.h"
#include "chart/plot/PlotModel.h"
#include "chart/trace/NewTrace.h"
#include "methods/arch/document/ArchDataSets.h"
#include "methods/arch/document/ArchDocument.h"
#include "model/command/CommandHistory.h"
#include "model/command/Q7360RCommand.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/touchstone/Renormalize.h"
#include "model/touchstone/TS2Parser.h"
#include "model/touchstone/TSParser.h"
#include "model/touchstone/TSParserException.h"
#include "platform/operator/Operator.h"
#include "platform/text/Strings.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace archimport {

namespace {

namespace op = velloran::op;
using namespace velloran::arch;

constexpr double kReference = 50.0; // ohms

// The import's undoable step: the new channel, made when it first runs, is taken out on undo
// and put back in its slot on redo, its data sets with it.
class ImportSnPCommand : public CQ7360RCommand {
public:
    // te and tm are kept by reference and live in Import's frame, so only DoExecute, which runs
    // during Import's call to the history, may read them. Undo and redo must work from the members
    // and the stored data sets alone.
    ImportSnPCommand(CArchDoc& doc, std::string description, const CSnPData& te,
                     const CSnPData* tm)
        : doc_(doc), description_(std::move(description)), te_(te), tm_(tm) {}
    std::string GetName() const override { return "Import SNP"; }
    int Number() const { return number_; }
    int DoExecute() override {
        // The new channel starts as a copy of the active one, so its settings come along. The
        // number kept here is how undo, redo and the trace lookup find the channel later.
        number_ = doc_.channels.CopyChannel(doc_.channels.GetActiveChannelNumber());
        CArch* arch = doc_.channels.GetChannel(number_);
        if (arch == nullptr)
            return 1;
        arch->SetDescription(description_.c_str());
        std::vector<double> f(te_.GetData(), te_.GetData() + te_.GetSize());
        // Only the TE frequencies are taken: CheckSets has already held the TM ones to the same
        // points within its tolerance.
        doc_.channels.SetChannelFrequencies(*arch, f);
        // The TE lookups are used without a null test below because CheckSets refuses a set that
        // lacks S21 or S12. Calling this command without that check would break the loop.
        const CSParameter* te21 = te_.Lookup("S21");
        const CSParameter* te12 = te_.Lookup("S12");
        const bool withTm = arch->m_teAndTm && tm_ != nullptr;
        const CSParameter* tm21 = withTm ? tm_->Lookup("S21") : nullptr;
        const CSParameter* tm12 = withTm ? tm_->Lookup("S12") : nullptr;
        // Add appends, so readings brought over by the copy would otherwise stand ahead of the
        // file's points. The TM arrays are emptied too and stay empty when no TM file was read.
        for (CData* d : {&arch->m_teReflectivityS21, &arch->m_teReflectivityS12,
                         &arch->m_tmReflectivityS21, &arch->m_tmReflectivityS12})
            d->SetSize(0);
        for (int i = 0; i < te_.GetSize(); ++i) {
            if (tm21 != nullptr && tm12 != nullptr) {
                arch->m_tmReflectivityS21.Add(tm21->values[i]);
                arch->m_tmReflectivityS12.Add(tm12->values[i]);
            }
            arch->m_teReflectivityS21.Add(te21->values[i]);
            arch->m_teReflectivityS12.Add(te12->values[i]);
        }
        // The result slot is the active channel's; the import's own results go through a copy.
        const CMyTrace kept = doc_.legacyTraces[0];
        arch->ComputeResults();
        const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
        StoreArchResults(*arch, doc_.legacyTraces[0], now);
        StoreArchReflectivity(*arch, now);
        // Slot 0 may go back only after StoreArchResults has read the new channel's values from
        // it.
        doc_.legacyTraces[0] = kept;
        doc_.Host().ShowChannelResults(number_, arch->m_teAndTm);
        doc_.Host().RefreshChannelTraces(number_);
        doc_.UpdateAllViews();
        return 0;
    }
    int DoUndo() override {
        // The channel object itself is kept, not rebuilt on redo, so redo needs neither the files
        // nor the parsed sets.
        taken_ = doc_.channels.RemoveChannel(number_);
        TakeTraces();
        SetValid(false);
        doc_.UpdateAllViews();
        return 0;
    }
    int DoRedo() override {
        if (taken_)
            doc_.channels.InsertChannel(number_, taken_);
        // The sets become valid before the traces that draw from them return. Undo does the
        // reverse, taking the traces off before it clears the flag.
        SetValid(true);
        GiveBackTraces();
        doc_.UpdateAllViews();
        return 0;
    }

private:
    // The channel's traces leave the charts with it (and so the pane, the exports and the saved
    // view), highest id first so that redo puts each back lowest first under its own id.
    void TakeTraces() {
        CChartDocument* charts = doc_.Host().Charts();
        if (charts == nullptr)
            return;
        // The ids are gathered before anything is removed, because removing a trace while walking
        // a chart would shift the indexes still to be visited.
        std::vector<std::pair<int, int>> ids; // (trace id, chart)
        for (int c = 0; c < charts->GetPlotCount(); ++c) {
            const CPlotModel* chart = charts->GetPlot(c);
            for (int t = 0; t < chart->GetTraceCount(); ++t)
                if (channelcmd::TraceBelongsToChannel(*chart->GetTrace(t), number_))
                    ids.emplace_back(chart->GetTrace(t)->GetId(), c);
        }
        // Sorting through reverse iterators gives descending order: ids 4, 7, 5 are taken as 7, 5,
        // 4.
        std::sort(ids.rbegin(), ids.rend());
        for (const auto& [id, chart] : ids) {
            // The position is the one held at the moment of removal, with the traces taken earlier
            // already gone. It is right again only if the traces go back in exactly the opposite
            // order.
            int position = -1;
            std::unique_ptr<CNewTrace> trace = charts->RemoveTrace(chart, id, &position);
            if (trace)
                takenTraces_.push_back({chart, position, std::move(trace)});
        }
    }
    void GiveBackTraces() {
        CChartDocument* charts = doc_.Host().Charts();
        if (charts == nullptr)
            return;
        // Walking backwards undoes the removals one by one: traces taken as 7, 5, 4 return as 4,
        // 5, 7, each to a position that fits the chart at that moment.
        for (auto it = takenTraces_.rbegin(); it != takenTraces_.rend(); ++it)
            charts->InsertTrace(it->chart, it->position, it->trace, false);
        takenTraces_.clear();
    }
    struct TakenTrace {
        int chart;
        int position;
        std::unique_ptr<CNewTrace> trace;
    };
    std::vector<TakenTrace> takenTraces_;

    // The channel's data sets count only while the channel is there.
    void SetValid(bool on) const {
        CActiveMeasMgr& mgr = *GetActiveMeasMgr();
        for (const auto& [type, kind] :
             {std::pair{kResultType, 0}, std::pair{kTypeS21, kKindTeReflectivity},
              std::pair{kTypeS12, kKindTeReflectivity}, std::pair{kTypeS21, kKindTmReflectivity},
              std::pair{kTypeS12, kKindTmReflectivity}}) {
            CDataContainer* c = mgr.GetContainer(type, CMeasDataId(number_, kind));
            // A set without arrays was never filled, as with the TM sets of a TE import, and must
            // not be marked valid on redo.
            if (!c->GetArrays().empty())
                c->valid = on;
        }
        doc_.Host().RefreshChannelTraces(number_);
    }

    CArchDoc& doc_;
    std::string description_;
    const CSnPData& te_;
    const CSnPData* tm_;
    // Stays -1 until DoExecute has run.
    int number_ = -1;
    // Owns the channel while the import is undone.
    std::unique_ptr<CArch> taken_;
};

void Error(const std::string& text) {
    op::Current().MessageBox(text, "Error", op::kOk | op::kIconStop);
}

} // namespace

std::optional<std::string> ReadFile(const std::string& path, CSnPData& data) {
    std::string extension = std::filesystem::path(path).extension().string();
    // The path library keeps the dot in the extension: "panel.s2p" gives ".s2p", which becomes
    // "S2P" for the comparison.
    if (!extension.empty())
        extension.erase(0, 1);
    extension = velloran::text::ToUpperAscii(extension);
    try {
        if (extension == "S2P")
            TSParser(2).Read(path, data);
        else if (extension == "TS")
            TS2Parser().Read(path, data);
        else
            return std::string("Unsupported file format");
        // The coefficients are taken against the 50 ohms the analyzer measured them with: a
        // file kept against another reference is renormalised whole before S21 and S12 are
        // taken from it.
        if (std::any_of(data.references.begin(), data.references.end(),
                        [](double z) { return z != kReference; }))
            RenormalizeTo(data, static_cast<int>(data.references.size()), kReference);
    } catch (const TSParserException& e) {
        return std::string(e.what());
    } catch (const std::exception& e) {
        // Other standard exceptions, from the renormalisation for instance, also end as a message
        // instead of leaving the import.
        return std::string(e.what());
    }
    return std::nullopt;
}

std::optional<std::string> CheckSets(const CSnPData& te, const CSnPData* tm) {
    // The step that fills the channel takes S21 and S12 of each file: a file without them
    // (one port, or other ports) is refused before anything changes.
    for (const CSnPData* set : {&te, tm}) {
        if (set != nullptr && (set->Lookup("S21") == nullptr || set->Lookup("S12") == nullptr ||
                               set->GetSize() == 0))
            return std::string("The file holds no S21 and S12 of two ports.");
    }
    if (tm == nullptr)
        return std::nullopt;
    // The sizes must agree before the loop, which uses one index for both sets.
    if (tm->GetSize() != te.GetSize())
        return std::string("Two files don't have the same number of points");
    for (int i = 0; i < te.GetSize(); ++i) {
        const double a = te[i], b = (*tm)[i];
        // The tolerance is relative to the TE frequency: at 10 GHz a difference of 5 kHz is 5e-7
        // and passes, while 20 kHz is 2e-6 and is refused. The zero test keeps the division
        // defined.
        if (a != 0.0 && std::fabs(a - b) / std::fabs(a) >= 1e-6)
            return std::string("Two files don't have the same frequency settings");
    }
    return std::nullopt;
}

int Import(CArchDoc& doc, const std::string& tePath, const std::string& tmPath,
           const std::function<void()>& note) {
    const CArch* active = doc.channels.GetActiveChannel();
    if (active == nullptr)
        return 0;
    CSnPData te, tm;
    if (const auto error = ReadFile(tePath, te)) {
        Error(*error);
        return 0;
    }
    // Taken from the active channel because the new one will be its copy and so measures the same
    // positions.
    const bool withTm = active->m_teAndTm;
    if (withTm) {
        if (const auto error = ReadFile(tmPath, tm)) {
            Error(*error);
            return 0;
        }
    }
    if (const auto error = CheckSets(te, withTm ? &tm : nullptr)) {
        Error(*error);
        return 0;
    }
    if (note)
        note();
    // The file name without folder or extension describes the new channel: "data/panel.s2p" gives
    // "panel".
    auto* command = new ImportSnPCommand(doc, std::filesystem::path(tePath).stem().string(), te,
                                         withTm ? &tm : nullptr);
    GetCommandHistory().Execute(command); // the history owns it from here
    doc.SetModifiedFlag(true);
    // A number still at -1, when the command never made a channel, is reported as 0.
    return std::max(command->Number(), 0);
}

} // namespace archimport
