#pragma once
// What the setup archive asks of the chart view: its section of the archive, its reset, and
// the rebuild of the charts from the result slots of files older than the view section. The
// chart view implements it; a document without one (no view, tests of the document alone)
// writes and reads no view section.
//
// To add an implementation: derive, implement the four operations, and hand the object to
// setupfile::Install. Every operation runs on the UI thread.

class CArchive;
class CTamrixDoc;

class SetupViewArchive {
public:
    virtual ~SetupViewArchive() = default;
    // True when the document has the view (its section is then written and read).
    virtual bool HasView() const = 0;
    // Writes (storing) or reads (loading) the view's section. Loading may throw any archive
    // error; the caller then loads back what it stored just before.
    virtual void Serialize(CArchive& ar) = 0;
    // One empty default chart, empty data managers.
    virtual void ResetView() = 0;
    // Files older than the view section: rebuild the charts from the document's result slots,
    // store the active channel's calibration and measurement arrays in the data managers with
    // the document's legacy time stamp, and refresh the active channel's traces. May throw;
    // the caller then resets the view.
    virtual void ConvertLegacyTraces(CTamrixDoc& document) = 0;
};
