// Feeds arbitrary bytes to the setup-file reader, as a compound file or a bare archive. A
// load either succeeds or throws; one that throws leaves the document exactly as it was
// (its saved archive is unchanged), and no input makes the reader allocate beyond what the
// input could hold.

#include "app/document/TamrixDoc.h"
#include "app/setupfile/SetupFiles.h"
#include "platform/ui/core/RegistryProfile.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Environment {
    Environment()
        : folder(std::filesystem::temp_directory_path() /
                 ("velloran-fuzz-setup-" + std::to_string(::getpid()))),
          store((std::filesystem::create_directories(folder), folder / "registry.txt")),
          profile(velloran::registry::Profile("Corvane\\Velloran", "Vudo", store)),
          doc(profile, store, headless) {
        doc.SetDocumentsFolder(folder);
        setupfile::Install(doc);
    }
    ~Environment() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
    velloran::registry::Store store;
    velloran::ui::RegistryProfile profile;
    NoDocumentHost headless;
    CTamrixDoc doc;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Environment env;
    CTamrixDoc& doc = env.doc;
    const std::string before = setupfile::SaveArchive(doc, nullptr);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bool loaded = false;
    try {
        setupfile::LoadBytes(doc, bytes, nullptr);
        loaded = true;
    } catch (...) {
    }
    if (!loaded && setupfile::SaveArchive(doc, nullptr) != before)
        std::abort(); // a failed load changed the document
    if (loaded) {
        // What was loaded saves and loads again to the same archive.
        const std::string saved = setupfile::SaveArchive(doc, nullptr);
        setupfile::LoadBytes(doc, saved, nullptr);
        if (setupfile::SaveArchive(doc, nullptr) != saved)
            std::abort();
        doc.ResetDocument();
    }
    doc.showLoadMessages = true;
    return 0;
}
