// Feeds arbitrary bytes to the ".arc" setup-file reader. A load either succeeds or throws; one
// that throws leaves the document exactly as it was (it saves to the same bytes), and what
// was loaded saves, loads and saves again to the same bytes.

#include "ArchFuzzDocument.h"

#include "methods/arch/document/ArchSetupFile.h"
#include "platform/operator/ScriptedOperator.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static archfuzz::Document env("fuzz-arch");
    CArchDoc& doc = *env.doc;
    // Every question gets its default button: the instrument question continues the load.
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    doc.showLoadMessages = true;
    const std::string before = archfile::SaveBytes(doc);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bool loaded = false;
    try {
        archfile::Load(doc, bytes);
        loaded = true;
    } catch (...) {
    }
    if (!loaded && archfile::SaveBytes(doc) != before)
        std::abort(); // a refused load changed the document
    if (loaded) {
        const std::string saved = archfile::SaveBytes(doc);
        archfile::Load(doc, saved);
        if (archfile::SaveBytes(doc) != saved)
            std::abort(); // what was read does not read back
        doc.ResetDocument();
    }
    return 0;
}
