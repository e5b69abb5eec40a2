#pragma once
// "Upload to Analyzer": the commands that send one array of the active channel to the
// analyzer's data trace, so that the operator can look at it on the instrument.

#include "platform/ui/core/CommandTarget.h"

class CData;
class CLine;
class CTamrixDoc;

enum class UploadKind {
    ErrorTerm,   // calibration and GRL terms, sent as stored
    Measurement, // arrays derived from the last measurement, rebuilt before they are sent
};

struct UploadCommand {
    velloran::ui::CommandId id;
    const char* caption; // of every message the command shows
    UploadKind kind;
    CData& (*array)(CLine& line);
};

// The commands in menu order; null when id is not one of them.
const UploadCommand* FindUploadCommand(velloran::ui::CommandId id);

// The document's command map of these commands (no update handlers: always enabled).
const velloran::ui::CommandMap<CTamrixDoc>& UploadCommandMap();
