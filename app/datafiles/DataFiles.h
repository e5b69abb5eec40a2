#pragma once
// The document's data files: the PRN data file (export and "Open Data File"), the CSV export
// of "Save Data File...", "Save S-Parameters..." (Touchstone 1.x) and the Touchstone import
// into a new channel. Every file replaces the old one in one step; the CSV file's rows go to
// it as they are made, the others are made in memory first.

#include "app/datafiles/DataFileDialogs.h"
#include "platform/file/AtomicFile.h"
#include "platform/ui/core/CommandTarget.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CLine;
class CTamrixDoc;

namespace datafiles {

inline constexpr velloran::ui::CommandId kSaveDataFileCommand = 32775;
inline constexpr velloran::ui::CommandId kSaveSParametersCommand = 32884;
inline constexpr velloran::ui::CommandId kImportCommand = 33177;

inline constexpr const char* kOpenDataFileMessageId = "076A2A86-FF25-4D2F-92D0-7C2BBB4B47B6";
inline constexpr const char* kImportMessageId = "EDD4F3EF-5379-4BA8-9172-734F6A18BFBA";

// What the commands work with; none is owned. view and actions may be null (no chart view
// yet, no channel commands): the commands then do what they can and say what they cannot.
struct DataFileContext {
    CTamrixDoc* document = nullptr;
    DataFileDialogs* dialogs = nullptr;
    DataFileView* view = nullptr;
    DataFileActions* actions = nullptr;
    std::string productLine = "Vudo"; // first line of a CSV file
};

// "Save Data File...": asks for the file; .prn and .csv are written, any other extension is
// refused with a message.
void SaveDataFile(DataFileContext& context);
// The PRN export of the active channel's results to path; false when nothing was written.
bool WritePrnDataFile(DataFileContext& context, const std::string& path);
// The PRN reader of "Open Data File..." and of opening a .prn file.
bool ReadPrnDataFile(DataFileContext& context, const std::string& path);
// The CSV file of a scope, format and unit, whole.
std::string FormatCsv(DataFileContext& context, const SaveDataOptions& options);
// The same text into out as it is made.
class CsvStream;
void WriteCsv(DataFileContext& context, const SaveDataOptions& options, CsvStream& out);
// The same file written to path in pieces, in one step as writeFileAtomically does.
velloran::file::WriteResult WriteCsvFile(DataFileContext& context, const SaveDataOptions& options,
                                         const std::filesystem::path& path);
// The text fill makes, written to path in pieces and in one step the same way; what fill throws
// goes on to the caller and leaves the file as it was.
velloran::file::WriteResult WriteCsvStream(const std::filesystem::path& path,
                                           const std::function<void(CsvStream&)>& fill);
// The active channel's measured S11, S21, S12, S22 (kind 5 of the current measurements).
struct MeasuredSet {
    int found = 0;         // parameters present
    bool complete = false; // all four on one non-empty frequency list
    std::vector<double> frequencies;
    std::array<std::vector<CComplex>, 4> values; // S11, S21, S12, S22
    std::int64_t date = 0;                       // of S11
};
MeasuredSet CollectMeasuredSet(const CLine& line);
// A complete set as a two-port Touchstone file in format (0 MA, 1 DB, 2 RI) and unit.
// Throws on a file that cannot be written.
void WriteMeasuredSet(const std::string& path, const MeasuredSet& set, const CLine& line,
                      const std::string& instrumentId, int format, const std::string& unit,
                      const std::vector<std::string>& comments);
// "Save S-Parameters...", with the dialog state kept for the whole run in options.
void SaveSParameters(DataFileContext& context, SaveSnPOptions& options);
// The Touchstone import of the chart view's "Import..." command.
void ImportTouchstone(DataFileContext& context);
// The file a Touchstone import reads into a checked two-port set renormalised to 50 ohms, or
// the message that refuses it (the set is then left empty). The reader is chosen by the
// file's content ("[Version]" or an option line), by its extension only when the content
// does not tell; extensions other than s2p and ts are refused.
std::string ReadTouchstoneForImport(const std::string& path, CSnPData& data);

// The commands as a target of the application's command routing, and the document's PRN
// reader hook.
class DataFileCommands : public velloran::ui::CommandTarget {
public:
    // Without dialogs in the context the commands use preset ones; the document's PRN reader
    // is installed.
    explicit DataFileCommands(DataFileContext context);
    // The same with dialogs of its own (the application's windows).
    DataFileCommands(DataFileContext context, std::unique_ptr<DataFileDialogs> dialogs);
    bool ExecuteCommand(velloran::ui::CommandId id) override;
    velloran::ui::UpdateResult UpdateCommand(velloran::ui::CommandUi& ui) override;
    DataFileContext& Context() { return context_; }
    SaveSnPOptions& SnPOptions() { return snpOptions_; }

private:
    PresetDataFileDialogs presetDialogs_;
    std::unique_ptr<DataFileDialogs> ownDialogs_;
    DataFileContext context_;
    SaveSnPOptions snpOptions_;
};

// Installs the PRN reader on the context's document.
void Install(DataFileContext& context);

} // namespace datafiles
