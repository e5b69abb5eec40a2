// Writes the setup file of a three-channel document twice, for the outside reader's check:
// WriteSetupSample <folder> gives <folder>/sample.tst (compound) and <folder>/sample.archive
// (the bare archive the compound file's "Contents" stream must equal).
#include "app/document/TamrixDoc.h"
#include "app/setupfile/SetupFiles.h"
#include "platform/ui/core/RegistryProfile.h"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: WriteSetupSample <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    velloran::registry::Store store(folder / "registry.txt");
    velloran::ui::RegistryProfile profile(
        velloran::registry::Profile("Corvane\\Velloran", "Vudo", store));
    NoDocumentHost headless;
    CTamrixDoc doc(profile, store, headless);
    setupfile::Install(doc);
    doc.chartTitle = "Outside reader";
    doc.channels.AddChannel();
    doc.channels.AddChannel();
    for (int n = 1; n <= 3; ++n) {
        CLine& line = *doc.channels.GetChannel(n);
        line.SetNumPoints(2001);
        line.BuildFrequencyList();
        line.measured.s21.SetSize(2001);
    }
    if (!doc.OnSaveDocument((folder / "sample.tst").string()))
        return 1;
    const std::string archive = setupfile::SaveArchive(doc, nullptr);
    std::ofstream out(folder / "sample.archive", std::ios::binary);
    out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
    return out ? 0 : 1;
}
