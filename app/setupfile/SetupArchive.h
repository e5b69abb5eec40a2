#pragma once
// The setup archive of the transmission-line document, in both directions. The same bytes
// are the "Contents" stream of a .tst compound file and the whole default setup file.
//
// Loading runs in two steps: ReadSetupArchive checks the header (asking the operator where
// the file says so) and reads every section into a SetupImage; CommitSetupImage then reads the
// view section and takes the image into the document and brings the instrument in line. A file
// that fails in either step changes nothing of the document but its load-message flags.

#include "app/setupfile/SetupEnvelope.h"
#include "app/setupfile/SetupImage.h"

#include <string_view>

class CArchive;
class CTamrixDoc;
namespace velloran {
class ArchiveStream;
}
class SetupViewArchive;

namespace setupfile {

// Writes the whole archive of document; the view section only when view has a view.
void WriteSetupArchive(CTamrixDoc& document, CArchive& ar, SetupViewArchive* view);

// Reads the archive that stream holds to its end. Throws CArchiveException: bad index after a
// header rejection (already reported, or setupLoaded cleared when messages are off), bad
// schema without file name when the operator cancels at the instrument question, and the
// errors of the records and of the stream.
SetupImage ReadSetupArchive(CTamrixDoc& document, velloran::ArchiveStream& stream);
// The same over an archive in memory.
SetupImage ReadSetupArchive(CTamrixDoc& document, std::string_view archive);

// Takes a read image into the document. The view section is read first: one that cannot be
// read whole leaves the view and the document as they were and refuses the file (told by its
// name while Open runs). The charts of an older file are rebuilt from its result slots; an
// error there resets the view.
void CommitSetupImage(CTamrixDoc& document, SetupImage& image, SetupViewArchive* view);

} // namespace setupfile
