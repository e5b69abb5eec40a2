// Feeds arbitrary bytes, as a ".prn" data file, to the arch document's "Open Data File". A
// refused file leaves the document exactly as it was (it saves to the same bytes); a file that
// is read makes one new channel holding the file's points, each finite.

#include "tests/fuzz/arch_setupfile/ArchFuzzDocument.h"

#include "methods/arch/document/ArchDataFiles.h"
#include "methods/arch/document/ArchSetupFile.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/operator/ScriptedOperator.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static archfuzz::Document env("fuzz-arch-prn");
    CArchDoc& doc = *env.doc;
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    const std::string path = (env.dir / "data.prn").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::string before = archfile::SaveBytes(doc);
    const int channels = doc.channels.GetChannelCount();
    const int number = archfiles::OpenPrnIntoNewChannel(doc, path);
    if (number == 0) {
        if (archfile::SaveBytes(doc) != before || doc.channels.GetChannelCount() != channels)
            std::abort(); // a refused file changed the document
        return 0;
    }
    if (doc.channels.GetChannelCount() != channels + 1)
        std::abort();
    const CDataContainer* results = GetActiveMeasMgr()->GetContainer(8, CMeasDataId(number, 0));
    const auto* values = results->GetData(CDataContainer::kPermittivityKey);
    if (values == nullptr || values->empty() || values->size() != results->GetFrequencies().size())
        std::abort(); // a channel without the file's points
    for (std::size_t i = 0; i < values->size(); ++i)
        if (!std::isfinite((*values)[i].re) || !std::isfinite((*values)[i].im) ||
            !std::isfinite(results->GetFrequencies()[i]))
            std::abort(); // a NaN or an infinity taken as data
    doc.ResetDocument();
    return 0;
}
