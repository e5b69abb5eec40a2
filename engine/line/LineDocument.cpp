#include "app/document/TamrixDoc.h"
#include "engine/line/Line.h"

#include <algorithm>

// The selected module's "INSTRUMENT CLSID" text, kept by the document; a channel without a
// document has no module selected.
std::string CLine::DocumentInstrumentClsid() const {
    if (document == nullptr) {
        return {};
    }
    // The buffer is the document's; a text without its terminator ends at the buffer's end.
    const char* text = document->instrumentClsid;
    return std::string(text, std::find(text, text + sizeof document->instrumentClsid, '\0'));
}
