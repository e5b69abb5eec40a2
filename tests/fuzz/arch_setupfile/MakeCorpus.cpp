// Writes the fuzzer's starting inputs with the arch document's own writer: a new document, one
// with two channels and a second chart, an older single-channel file in the 6.02 layout and
// one without a gate, and a cut file.
//   MakeCorpus <corpus folder>
#include "ArchFuzzDocument.h"

#include "methods/arch/document/ArchSetupFile.h"
#include "model/archive/Archive.h"
#include "platform/operator/ScriptedOperator.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An older file: the blocks before the channel in the current writer's form, then the one
// channel in the layout of header's version, and no chart view.
std::string Older(CArchDoc& doc, const std::string& header, bool withGate) {
    std::vector<std::uint8_t> bytes;
    {
        CArchive ar(bytes);
        ar.WriteTextBlock(header, archfile::kHeaderBlock);
        ar.WriteTextBlock("", archfile::kHeaderBlock);
        doc.settings.Serialize(ar);
        for (CMyTrace& trace : doc.legacyTraces)
            trace.Serialize(ar);
        for (FormatRecord& f : doc.formats)
            f.Serialize(ar);
        doc.formats.back().Serialize(ar);
        CArch& arch = *doc.channels.GetActiveChannel();
        if (withGate)
            arch.SerializeV6_02(ar);
        else
            arch.SerializeStateWithoutGate(ar);
        ar.Flush();
    }
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const std::filesystem::path folder = argv[1];
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    archfuzz::Document made("arch-corpus");
    CArchDoc& doc = *made.doc;
    Write(folder / "new.arc", archfile::SaveBytes(doc));

    CArch& first = *doc.channels.GetActiveChannel();
    first.m_gateSpanNs = 1.5;
    first.m_teAndTm = false;
    first.m_startFrequency = 8.2;
    first.m_startUnit = "GHz";
    first.m_stopFrequency = 12.4;
    first.m_numPoints = 5;
    first.BuildFrequencyList();
    first.SetDescription("plate");
    const int second = doc.channels.CopyChannel(1);
    doc.channels.GetChannel(second)->m_numPoints = 201;
    doc.settings.chartTitle = "reflectivity";
    made.host.charts.AddNewPlot();
    const std::string two = archfile::SaveBytes(doc);
    Write(folder / "two-channels.arc", two);
    Write(folder / "cut.arc", two.substr(0, two.size() / 2));

    doc.channels.SetActiveChannel(1);
    Write(folder / "v6.02.arc", Older(doc, "QRVARCHE6.02", true));
    Write(folder / "v1.0.arc", Older(doc, "QRVARCHE1.0", false));
    return 0;
}
