#pragma once
// The files a finished measurement leaves in an output folder: the document's setup file, the
// CSV export of every channel's results and the active channel's measured S-parameters as a
// Touchstone file. Nothing asks the operator; what could not be written is said in the result.

#include <filesystem>
#include <string>
#include <vector>

class CTamrixDoc;
class SetupViewArchive;

namespace datafiles {

struct MeasurementFiles {
    std::filesystem::path setup;      // <stem>.tst
    std::filesystem::path csv;        // <stem>.csv: scope e && u, real and imaginary, GHz
    std::filesystem::path touchstone; // <stem>.s2p: real and imaginary, GHz; empty without a
                                      // complete measured set
    std::vector<std::string> errors;  // one line per file that could not be written
};

// Writes the three files into folder (created when missing); each replaces its old file in
// one step. view (may be null) writes the setup file's view section.
MeasurementFiles WriteMeasurementFiles(CTamrixDoc& document, const std::filesystem::path& folder,
                                       const std::string& stem = "measurement",
                                       SetupViewArchive* view = nullptr);

} // namespace datafiles
