#pragma once
// The envelope every method application's setup file shares: a compound file whose one
// "Contents" stream is the archive (the default setup is the bare archive), written whole over
// the old file or not at all, and what the operator is told of an error that ended Open.

#include "platform/compound/CompoundFile.h"

#include <exception>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

class CArchive;

namespace setupfile {

inline constexpr const char* kContentsStream = "Contents";
inline constexpr const char* kReadingCaption = "Reading Setup file";
inline constexpr const char* kNewerMessage =
    "Improper file type.  This file was saved in a newer version and not compatible for this "
    "program.";
inline constexpr const char* kNotSetupMessage =
    "Improper file type.  This file is not a setup file for this program.";

// The archive inside a setup file's bytes: the "Contents" stream of a compound file (held by
// keep when it had to be copied), else the bytes themselves. Throws CArchiveException when a
// compound file has no readable stream of that name.
std::string_view ArchiveBytes(std::string_view file, velloran::compound::StreamView& keep);

// The whole of a setup file's stream. Throws when it cannot be read, saying why (a file of the
// system's that answers no read, /proc/self/mem, says so by its error).
std::string ReadWholeStream(std::istream& in);

// Writes the compound file whose stream write produces over path through a temporary file and
// a rename; the old file stays when anything fails. Empty when written, else why not (the
// path and the cause).
std::string WriteSetupFile(const std::string& path, const std::function<void(CArchive&)>& write);

// Ends a load its header refused: when report, the operator is told why (newer: saved by a
// newer version; else not this program's setup file). Throws the archive error after which
// nothing more is told.
[[noreturn]] void RefuseSetupHeader(bool newer, bool report);
// A file made with another instrument than the current one: when ask, the operator chooses
// (boxFlags: the box's buttons and icon); Cancel ends the load with the archive error after
// which nothing more is told. An empty current text is in every file's.
void ConfirmSetupInstrument(const std::string& current, const std::string& fromFile, bool ask,
                            unsigned boxFlags);

// Tells the operator why Save failed, with the application's caption.
void ReportSaveFailure(const std::string& why, const char* caption);

// What the operator is told of an error that ended Open: nothing after a header refusal (it
// was told) or a cancel; the schema message only when showSchemaMessage. file (empty: not
// known) is named in every message, with what was wrong with it.
void ReportLoadError(std::exception_ptr error, const char* caption, bool showSchemaMessage,
                     const std::string& file = {});

// The refusal of a setup file that ends before its last record, naming it.
std::string CutFileMessage(const std::string& file);

// Reads a chart section whole or not at all. serialize stores or loads the view: its present
// state is kept aside first, then section is loaded; when the section cannot be read (cut
// short, damaged, refused by a registry) the kept state is put back (the view reset when even
// that fails) and the file is refused, told by its name (caption kReadingCaption) when report.
// Throws the archive error after which nothing more is told.
void LoadViewSection(const std::function<void(CArchive&)>& serialize,
                     const std::function<void()>& reset, std::string_view section,
                     const std::string& file, bool report);

} // namespace setupfile
