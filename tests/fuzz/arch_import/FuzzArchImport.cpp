// Feeds arbitrary bytes, as the TE position's Touchstone file, to the arch document's
// "Import...": the first byte picks the reader (odd: version 2.0, ".ts"; even: version 1.x,
// ".s2p"), the rest is the file. A refused file is told and leaves the document exactly as it
// was (it saves to the same bytes); a file that is imported makes one new channel whose
// coefficients are one per frequency, and undo takes it away again.

#include "tests/fuzz/arch_setupfile/ArchFuzzDocument.h"

#include "methods/arch/document/ArchImport.h"
#include "methods/arch/document/ArchSetupFile.h"
#include "model/command/CommandHistory.h"
#include "platform/operator/ScriptedOperator.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static archfuzz::Document env("fuzz-arch-import");
    CArchDoc& doc = *env.doc;
    if (size == 0)
        return 0;
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    doc.channels.GetActiveChannel()->m_teAndTm = false;
    const std::string path = (env.dir / ((data[0] & 1) ? "te.ts" : "te.s2p")).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    const std::string before = archfile::SaveBytes(doc);
    const int channels = doc.channels.GetChannelCount();
    const int number = archimport::Import(doc, path, "");
    if (number == 0) {
        if (op.Messages().empty() || archfile::SaveBytes(doc) != before ||
            doc.channels.GetChannelCount() != channels)
            std::abort(); // a refusal not told, or one that changed the document
        return 0;
    }
    const CArch* arch = doc.channels.GetChannel(number);
    if (arch == nullptr || doc.channels.GetChannelCount() != channels + 1 ||
        arch->m_teReflectivityS21.GetSize() != arch->m_frequencies.GetSize() ||
        arch->m_teReflectivityS12.GetSize() != arch->m_frequencies.GetSize() ||
        arch->m_frequencies.GetSize() == 0)
        std::abort(); // a channel without one coefficient per frequency
    GetCommandHistory().Undo();
    if (doc.channels.GetChannelCount() != channels)
        std::abort();
    doc.ResetDocument();
    return 0;
}
