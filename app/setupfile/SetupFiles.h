#pragma once
// The setup files of the transmission-line document: the .tst compound file with its one
// "Contents" stream, and the bare archive of the default setup "zovo.dev". Install wires the
// document's load and save hooks to them.

#include "app/setupfile/SetupEnvelope.h"

#include <exception>
#include <iosfwd>
#include <string>
#include <string_view>

class CTamrixDoc;
class SetupViewArchive;

namespace setupfile {

// Installs the readers and writers on document. view (may be null, not owned) is the chart
// view's section; it must outlive the document's use of it.
void Install(CTamrixDoc& document, SetupViewArchive* view = nullptr);

// The archive of document, bare.
std::string SaveArchive(CTamrixDoc& document, SetupViewArchive* view);
// The .tst form: a compound file whose "Contents" stream is the archive.
std::string SaveCompound(CTamrixDoc& document, SetupViewArchive* view);
// Loads a setup file's bytes, compound or bare, into document (staged, then committed).
// Throws on a file it cannot read; the document is then unchanged.
void LoadBytes(CTamrixDoc& document, std::string_view bytes, SetupViewArchive* view);
void LoadStream(CTamrixDoc& document, std::istream& in, SetupViewArchive* view);
// Save and Save As: writes the .tst through a temporary file and a rename; a failure is
// reported to the operator and keeps the old file. False when nothing was written.
bool SaveFile(CTamrixDoc& document, const std::string& path, SetupViewArchive* view);
// The document's report of an error that ended Open.
void ReportLoadError(const CTamrixDoc& document, std::exception_ptr error);

} // namespace setupfile
