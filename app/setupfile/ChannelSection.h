#pragma once
// The channel section of a setup file, chosen by the file version: today's channel manager
// record, or one channel record of an older layout read into a fresh single channel.

#include <memory>

class CArchive;
class CChannelMgr;
class CTamrixDoc;

namespace setupfile {

// Reads the section into new channels hosted by document (nothing of the document changes).
// Null when the version is one that holds no channel record.
std::unique_ptr<CChannelMgr> ReadChannelSection(CTamrixDoc& document, CArchive& ar,
                                                double fileVersion);

} // namespace setupfile
