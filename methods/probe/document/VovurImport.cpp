// "Import...": the S11 of a Touchstone file (one port, two ports, or version 2), against the
// 50 ohms the analyzer measures with, solved into permittivity in a new channel described by
// the file's name, and recorded as that channel's measurement.

#include "methods/probe/document/VovurDoc.h"
#include "model/command/CommandHistory.h"
#include "model/touchstone/Renormalize.h"
#include "model/touchstone/SParameter.h"
#include "model/touchstone/SnPData.h"
#include "model/touchstone/TS2Parser.h"
#include "model/touchstone/TSParser.h"
#include "platform/operator/Operator.h"
#include "platform/ui/core/FileDialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace op = velloran::op;

namespace {

constexpr double kReference = 50.0; // ohms

void Error(const std::string& text) {
    op::Current().MessageBox(text, "Error", op::kOk | op::kIconStop);
}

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
    op::Current().MessageBox("The data trace will be created in a new channel.", "Import",
                             op::kOk | op::kIconInformation);
    const int channel = channels.AddChannel();
    CProbe& probe = *channels.GetChannel(channel);
    probe.SetDescription(std::filesystem::path(path).stem().string());
    const int n = data.GetSize();
    channels.SetChannelFrequencies(probe, std::vector<double>(data.GetData(), data.GetData() + n));
    probe.m_sampleMeas.RemoveAll();
    probe.m_sampleMeas.SetSize(n);
    probe.m_sensitivity.RemoveAll();
    probe.m_sensitivity.SetSize(n);
    probe.m_result.RemoveAll();
    probe.m_result.SetSize(n);
    for (int i = 0; i < n; ++i)
        probe.m_sampleMeas[i] = s11->values[i];
    probe.m_nPoints = n;
    probe.ComputePermittivity(probe.m_freqs.GetData(), probe.m_sampleMeas.GetData(),
                              probe.m_result.GetData(), probe.m_sensitivity.GetData(), n);
    StoreLegacyTraceData(probe.m_freqs, probe.m_result, 0);
    RecordMeasurement(channel, "Import");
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
