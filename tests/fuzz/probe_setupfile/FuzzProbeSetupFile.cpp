// Feeds arbitrary bytes to the probe setup-file reader, as a compound ".prb" or a bare
// archive. A load either succeeds or throws; one that throws leaves the document exactly as it
// was (it saves to the same bytes), and what was loaded saves, loads and saves again to the
// same bytes.

#include "ProbeFuzzDocument.h"

#include "methods/probe/document/VovurSetupFile.h"
#include "platform/operator/ScriptedOperator.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static probefuzz::Document env("fuzz-probe");
    CVovurDoc& doc = env.doc;
    // Every question gets its default button: the instrument question continues the load.
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    doc.showLoadMessages = true;
    const std::string before = vovur::setup::SaveBytes(doc);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bool loaded = false;
    try {
        vovur::setup::LoadBytes(doc, bytes);
        loaded = true;
    } catch (...) {
    }
    if (!loaded && vovur::setup::SaveBytes(doc) != before)
        std::abort(); // a refused load changed the document
    if (loaded) {
        const std::string saved = vovur::setup::SaveBytes(doc);
        vovur::setup::LoadBytes(doc, saved);
        if (vovur::setup::SaveBytes(doc) != saved)
            std::abort(); // what was read does not read back
        doc.ResetDocument();
    }
    return 0;
}
