/*
 * Saves a document's setup, CSV results and measured S-parameters under one stem, in that order.
 * Each path in the result is filled only after its file was written, and failed writes add a line
 * to the error list.
 */
#include "app/datafiles/MeasurementFiles.h"

#include "app/datafiles/DataFiles.h"
#include "app/document/TamrixDoc.h"
#include "app/setupfile/SetupFiles.h"
#include "platform/file/AtomicFile.h"

namespace datafiles {

MeasurementFiles WriteMeasurementFiles(CTamrixDoc& doc, const std::filesystem::path& folder,
                                       const std::string& stem, SetupViewArchive* view) {
    MeasurementFiles files;
    std::error_code ec;
    // The error code overload reports a failure without throwing. The code is not read, so trouble
    // with the folder can show only in the writes that follow.
    std::filesystem::create_directories(folder, ec);
    const auto write = [&](const std::filesystem::path& path, const std::string& bytes) {
        const velloran::file::WriteResult w = velloran::file::writeFileAtomically(path, bytes);
        if (!w.ok() && !w.replaced) {
            files.errors.push_back(path.string() + ": " + w.what);
            return false;
        }
        return true;
    };
    try {
        if (write(folder / (stem + ".tst"), setupfile::SaveCompound(doc, view)))
            files.setup = folder / (stem + ".tst");
    } catch (const std::exception& e) {
        files.errors.push_back(stem + ".tst: " + e.what());
    }
    // Preset dialogs keep the export from opening a window; view and actions stay null in this
    // context.
    PresetDataFileDialogs dialogs;
    DataFileContext context;
    context.document = &doc;
    context.dialogs = &dialogs;
    SaveDataOptions options;
    options.unit = "GHz";
    const velloran::file::WriteResult csv =
        WriteCsvFile(context, options, folder / (stem + ".csv"));
    if (csv.ok() || csv.replaced)
        files.csv = folder / (stem + ".csv");
    else
        files.errors.push_back((folder / (stem + ".csv")).string() + ": " + csv.what);
    if (const CLine* line = doc.channels.GetActiveChannel()) {
        const MeasuredSet set = CollectMeasuredSet(*line);
        // Without an active channel or a complete set the path stays empty and no error is added,
        // as there was nothing to write.
        if (set.complete) {
            try {
                // Format 2 is real and imaginary.
                WriteMeasuredSet((folder / (stem + ".s2p")).string(), set, *line,
                                 doc.GetInstrumentId(), 2, "GHz", {});
                files.touchstone = folder / (stem + ".s2p");
            } catch (const std::exception& e) {
                files.errors.push_back(stem + ".s2p: " + e.what());
            }
        }
    }
    return files;
}

} // namespace datafiles
