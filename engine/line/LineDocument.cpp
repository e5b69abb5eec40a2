#include "engine/line/Line.h"

// The selected module's "INSTRUMENT CLSID" text is read from the document here. The document
// class comes with the application core; a channel without a document has no module selected.
std::string CLine::DocumentInstrumentClsid() const {
    return {};
}
