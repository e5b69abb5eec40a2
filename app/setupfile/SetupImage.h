#pragma once
// A setup file read in full but not yet taken into the document: the staging step of every
// load, so that a file that ends early or holds a record the program refuses leaves the
// document as it was.

#include "app/channel/ChannelMgr.h"
#include "app/setupfile/SettingsRecord.h"
#include "chart/results/MyTrace.h"

#include <array>
#include <memory>
#include <string>

struct SetupImage {
    double fileVersion = 0.0;
    std::string instrumentId; // as stored in the file
    SettingsRecord settings;
    std::array<CMyTrace, 4> traces;
    std::string formatRecords; // the ten distinct format records, as the next save writes them
    // The channels read from the file; null when the file's version holds no channel record,
    // so the document keeps its channels.
    std::unique_ptr<CChannelMgr> channels;
    bool hasViewSection = false; // files from the view section's version on
    std::string viewSection;     // the archive's bytes after the channel section
};
