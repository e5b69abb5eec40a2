// Writes the fuzzer's starting inputs with the probe document's own writer: a new document
// bare (as "probe.dft" holds it) and as a compound ".prb", one with two channels, a result and
// a second chart, an older file with a channel list and its table files, and a cut file.
//   MakeCorpus <corpus folder>
#include "ProbeFuzzDocument.h"

#include "methods/probe/document/VovurSetupFile.h"
#include "model/archive/Archive.h"
#include "platform/compound/CompoundFile.h"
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

// A file of the layout before the channel-manager record: the current file's blocks up to
// the channels, then the channel list (count, active port, each channel with its table files),
// then the chart section.
std::string WithChannelList(const std::string& current, CVovurDoc& doc) {
    std::vector<std::uint8_t> channels;
    {
        CArchive ar(channels);
        doc.channels.Serialize(ar);
        ar.Flush();
    }
    std::vector<std::uint8_t> list;
    {
        CArchive ar(list);
        const int count = doc.channels.GetChannelCount();
        ar.WriteInt32(count);
        ar.WriteInt32(doc.Active()->m_nPort);
        for (int n = 1; n <= count; ++n)
            if (CProbe* probe = doc.channels.GetChannel(n))
                probe->SerializeWithStdFiles(ar);
        ar.Flush();
    }
    const std::string channelBytes(channels.begin(), channels.end());
    const std::size_t at = current.find(channelBytes);
    if (at == std::string::npos)
        return {};
    std::string older = current.substr(0, at) + std::string(list.begin(), list.end()) +
                        current.substr(at + channelBytes.size());
    const std::string header = "QRVPravoE06.0213";
    older.replace(0, header.size(), header);
    older[header.size()] = '\0';
    return older;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const std::filesystem::path folder = argv[1];
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    probefuzz::Document made("probe-corpus");
    CVovurDoc& doc = made.doc;
    const std::string fresh = vovur::setup::SaveBytes(doc);
    Write(folder / "probe.dft", fresh);
    Write(folder / "new.prb", velloran::compound::writeSingleStream(vovur::setup::kStream, fresh));

    CProbe& first = *doc.Active();
    first.m_nProbeType = 3;
    first.m_dWaterTemp = 22.5;
    first.SetStartFrequency(200e6);
    first.SetStopFrequency(6e9);
    first.SetNumPoints(5);
    first.BuildFrequencyList();
    first.SetDescription("oil");
    first.m_result.Add(CComplex(2.5, 0.01));
    const int second = doc.channels.CopyChannel(1);
    doc.channels.GetChannel(second)->m_nPort = 2;
    doc.channels.GetChannel(second)->m_strStdLabel[2] = "ethanol";
    doc.includeSensitivity = 1;
    doc.calSheetPage = 3;
    made.host.charts.AddNewPlot();
    const std::string two = vovur::setup::SaveBytes(doc);
    Write(folder / "two-channels.prb",
          velloran::compound::writeSingleStream(vovur::setup::kStream, two));
    Write(folder / "two-channels.dft", two);
    Write(folder / "cut.dft", two.substr(0, two.size() * 2 / 3));
    const std::string older = WithChannelList(two, doc);
    if (older.empty())
        return 1;
    Write(folder / "v6.0213.dft", older);
    return 0;
}
