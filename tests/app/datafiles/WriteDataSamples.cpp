// Writes our data files of known values for the outside readers' checks:
// WriteDataSamples <folder> gives sample-ma.s2p, sample-db.s2p, sample-ri.s2p (GHz) and
// sample.csv (scope 0, real and imaginary, MHz) from two channels. The values are
//   S11 = 0.3 e^(-j 2 pi f / 10 GHz), S21 = S12 = 0.8 e^(-j 2 pi f / 5 GHz), S22 = 0.2 e^(j 2 pi f
//   / 7 GHz) channel n: e' = n + f / 1e10, e'' = 0.01 k, u' = 1, u'' = 0.001 k   (k = point index)
// on f = 1 .. 5 GHz; the checking script computes them again on its own. The analyzer's
// identification is "Trekla,T4428W,SIM0001,1.0" and channel 1's description
// 'PTFE, "dry" 2 mm'.
#include "app/datafiles/DataFiles.h"
#include "app/document/TamrixDoc.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/file/AtomicFile.h"
#include "platform/ui/core/RegistryProfile.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: WriteDataSamples <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    velloran::registry::Store store(folder / "registry.txt");
    velloran::ui::RegistryProfile profile(
        velloran::registry::Profile("Corvane\\Velloran", "Vudo", store));
    NoDocumentHost headless;
    CTamrixDoc doc(profile, store, headless);
    doc.channels.AddChannel();
    // Texts that hold the separator and quotes, as analyzers and operators write them.
    std::strcpy(doc.channels.GetActiveChannel()->analyzer.instrumentId,
                "Trekla,T4428W,SIM0001,1.0");
    doc.channels.GetActiveChannel()->description = "PTFE, \"dry\" 2 mm";
    datafiles::DataFileCommands commands(datafiles::DataFileContext{&doc});

    std::vector<double> f;
    for (int k = 1; k <= 5; ++k)
        f.push_back(k * 1e9);
    const double pi = 3.14159265358979323846;
    auto phasor = [&](double magnitude, double period, double hz) {
        const double t = -2 * pi * hz / period;
        return CComplex{magnitude * std::cos(t), magnitude * std::sin(t)};
    };
    for (int type = 21; type <= 24; ++type) {
        std::vector<CComplex> v;
        for (double hz : f) {
            if (type == 21)
                v.push_back(phasor(0.3, 10e9, hz));
            else if (type == 24)
                v.push_back(phasor(0.2, -7e9, hz));
            else
                v.push_back(phasor(0.8, 5e9, hz));
        }
        CDataContainer& c = *GetActiveMeasMgr()->GetContainer(type, CMeasDataId(1, 5));
        c.SetFrequencies(f);
        c.SetData(static_cast<std::uint16_t>(type), v);
    }
    for (int n = 1; n <= 2; ++n) {
        std::vector<CComplex> e, u;
        for (std::size_t k = 0; k < f.size(); ++k) {
            e.push_back({n + f[k] / 1e10, 0.01 * double(k)});
            u.push_back({1.0, 0.001 * double(k)});
        }
        CDataContainer& c = *GetActiveMeasMgr()->GetContainer(8, CMeasDataId(n, 0));
        c.SetFrequencies(f);
        c.SetData(CDataContainer::kPermittivityKey, e);
        c.SetData(CDataContainer::kPermeabilityKey, u);
    }
    const char* names[] = {"ma", "db", "ri"};
    for (int format = 0; format < 3; ++format) {
        commands.SnPOptions().format = format;
        commands.SnPOptions().path =
            (folder / ("sample-" + std::string(names[format]) + ".s2p")).string();
        commands.SnPOptions().comment = "written for the outside reader";
        commands.SnPOptions().Accept(
            datafiles::SaveSnPOptions::Formats()[static_cast<std::size_t>(format)], "GHz");
        datafiles::SaveSParameters(commands.Context(), commands.SnPOptions());
    }
    datafiles::SaveDataOptions options;
    options.unit = "MHz";
    const std::string csv = datafiles::FormatCsv(commands.Context(), options);
    const velloran::file::WriteResult w =
        velloran::file::writeFileAtomically(folder / "sample.csv", csv);
    return w.ok() ? 0 : 1;
}
