// Feeds arbitrary bytes, as a ".prn" data file, to the probe document's "Open Data File". A
// refused file leaves the document exactly as it was (it saves to the same bytes); a file that
// is read makes one new channel whose every point is finite, and undo takes it away again.

#include "tests/fuzz/probe_setupfile/ProbeFuzzDocument.h"

#include "methods/probe/document/VovurSetupFile.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/operator/ScriptedOperator.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static probefuzz::Document env("fuzz-vovur-prn");
    CVovurDoc& doc = env.doc;
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    const std::string path = (env.dir / "data.prn").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::string before = vovur::setup::SaveBytes(doc);
    const int channels = doc.channels.GetChannelCount();
    if (!doc.ReadDataFile(path)) {
        if (vovur::setup::SaveBytes(doc) != before || doc.channels.GetChannelCount() != channels)
            std::abort(); // a refused file changed the document
        return 0;
    }
    if (doc.channels.GetChannelCount() != channels + 1)
        std::abort();
    const int added = doc.channels.GetChannelCount(); // the new channel takes the next number
    const CDataContainer* results = GetActiveMeasMgr()->GetContainer(8, CMeasDataId(added, 0));
    const auto* e = results->GetData(CDataContainer::kPermittivityKey);
    if (e == nullptr || e->empty() || e->size() != results->GetFrequencies().size())
        std::abort(); // a channel without the file's points
    for (std::size_t i = 0; i < e->size(); ++i)
        if (!std::isfinite((*e)[i].re) || !std::isfinite((*e)[i].im) ||
            !std::isfinite(results->GetFrequencies()[i]))
            std::abort(); // a NaN or an infinity taken as data
    GetCommandHistory().Undo();
    if (doc.channels.GetChannelCount() != channels)
        std::abort();
    doc.ResetDocument();
    return 0;
}
