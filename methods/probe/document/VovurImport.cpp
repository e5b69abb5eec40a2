// "Import...": the S11 of a Touchstone file (one port, two ports, or version 2), against the
// 50 ohms the analyzer measures with, solved into permittivity in a copy of the active channel
// described by the file's name and shown by its "Data" trace: one undoable step, "Import SNP".

#include "app/channelcmd/ChannelDescCommand.h"
#include "app/datafiles/DataFiles.h"
#include "chart/document/ChartDocument.h"
#include "methods/probe/document/ProbeChannelCommands.h"
#include "methods/probe/document/VovurDoc.h"
#include "model/command/CommandHistory.h"
#include "model/command/Q7360RCommand.h"
#include "model/touchstone/Renormalize.h"
#include "model/touchstone/SParameter.h"
#include "model/touchstone/SnPData.h"
#include "model/touchstone/TS2Parser.h"
#include "model/touchstone/TSParser.h"
#include "platform/operator/Operator.h"
#include "platform/ui/core/FileDialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <vector>

namespace op = velloran::op;

namespace {

constexpr double kReference = 50.0; // ohms
constexpr const char* kSuppressedSection = "DontShowAgain";

void Error(const std::string& text) {
    op::Current().MessageBox(text, "Error", op::kOk | op::kIconStop);
}

// Whether a file's frequencies are the sweep's, as a file that prints them to seven digits
// or more gives them back.
bool SameSweep(const CFreqList& sweep, const std::vector<double>& file) {
    if (static_cast<std::size_t>(sweep.GetSize()) != file.size())
        return false;
    for (std::size_t i = 0; i < file.size(); ++i) {
        const double f = sweep[static_cast<int>(i)];
        if (!(std::fabs(f - file[i]) <= 1e-7 * std::fabs(f) + 0.5))
            return false;
    }
    return true;
}

// The new channel, its description and its "Data" trace are child steps; executing fills the
// channel from the file's S11 and stores the result as its measurement. Undo takes the whole
// channel away, redo brings the same one back.
class ImportSnPCommand : public CQ7360RCommand {
public:
    ImportSnPCommand(CVovurDoc& doc, std::string description, const CSnPData& data)
        : doc_(doc), description_(std::move(description)), data_(data) {}
    std::string GetName() const override { return "Import SNP"; }
    int Channel() const { return channel_; }
    int OnBeforeExecute() override {
        // The file is solved as the active channel would solve it: its probe type, model
        // coefficients, calibration and settings.
        const CProbe* active = doc_.channels.GetActiveChannel();
        auto* add = new CNewChannelCommandOf<CProbeChannelMgr, CProbe>(
            doc_.Host().Charts(), doc_.channels, active ? active->GetChannelNumber() : -1, false,
            false, true);
        ExecuteChildBefore(add);
        channel_ = add->GetNewChannel();
        ExecuteChildBefore(
            new CChannelDescCommandOf<CProbeChannelMgr>(doc_.channels, channel_, description_));
        return 0;
    }
    int DoExecute() override {
        CProbe* probe = doc_.channels.GetChannel(channel_);
        const CSParameter* s11 = data_.Lookup("S11");
        if (probe == nullptr || s11 == nullptr)
            return 0;
        const int n = data_.GetSize();
        std::vector<double> frequencies(data_.GetData(), data_.GetData() + n);
        // The copy's error terms and analyzer state hold for the sweep they were measured
        // on: on other frequencies the copy is not calibrated.
        if (!SameSweep(probe->m_freqs, frequencies))
            probe->RestartCalibration();
        doc_.channels.SetChannelFrequencies(*probe, std::move(frequencies));
        probe->m_sampleMeas.RemoveAll();
        probe->m_sampleMeas.SetSize(n);
        probe->m_sensitivity.RemoveAll();
        probe->m_sensitivity.SetSize(n);
        probe->m_result.RemoveAll();
        probe->m_result.SetSize(n);
        for (int i = 0; i < n; ++i)
            probe->m_sampleMeas[i] = s11->values[i];
        probe->m_nPoints = n;
        probe->ComputePermittivity(probe->m_freqs.GetData(), probe->m_sampleMeas.GetData(),
                                   probe->m_result.GetData(), probe->m_sensitivity.GetData(), n);
        doc_.StoreLegacyTraceData(probe->m_freqs, probe->m_result, 0);
        doc_.StoreMeasurement(channel_, static_cast<std::int64_t>(std::time(nullptr)));
        doc_.Host().ChannelDataChanged(channel_);
        return 0;
    }
    int DoUndo() override {
        doc_.Host().ChannelDataChanged(channel_);
        return 0;
    }
    int DoRedo() override {
        doc_.Host().ChannelDataChanged(channel_);
        return 0;
    }

private:
    CVovurDoc& doc_;
    std::string description_;
    const CSnPData& data_; // only while the command first executes
    int channel_ = -1;
};

} // namespace

bool CVovurDoc::ImportTouchstone(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (ext != ".S1P" && ext != ".S2P" && ext != ".TS") {
        Error("Unsupported file format");
        return false;
    }
    CSnPData data;
    try {
        if (ext == ".TS")
            TS2Parser().Read(path, data);
        else
            TSParser(ext == ".S1P" ? 1 : 2).Read(path, data);
        data.Require({"S11"});
        RenormalizeTo(data, std::max(1, static_cast<int>(data.references.size())), kReference);
    } catch (const std::exception& e) {
        Error(e.what());
        return false;
    }
    const CSParameter* s11 = data.Lookup("S11");
    if (s11 == nullptr || data.GetSize() == 0) {
        Error("The file holds no S11.");
        return false;
    }
    if (profile_.GetInt(kSuppressedSection, datafiles::kImportMessageId, 0) != 1 &&
        host_->ShowSuppressible("The data trace will be created in a new channel.", "Import"))
        profile_.WriteInt(kSuppressedSection, datafiles::kImportMessageId, 1);
    GetCommandHistory().Execute(
        new ImportSnPCommand(*this, std::filesystem::path(path).stem().string(), data));
    SetModifiedFlag(true);
    return true;
}

void CVovurDoc::OnImport() {
    velloran::ui::FileRequest request;
    request.open = true;
    request.title = "Open Touchstone File";
    request.filter = "TouchStone 1.0 (*.s1p)|*.s1p|TouchStone 1.0 (*.s2p)|*.s2p|TouchStone 2.0 "
                     "(*.ts)|*.ts||";
    if (const auto path = velloran::ui::CurrentFileChooser().Choose(request))
        ImportTouchstone(*path);
}
