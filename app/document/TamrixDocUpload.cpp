/*
 * Sends one stored array of the active channel, an error term or a measurement, to the connected
 * analyzer. A single table ties each menu command to its caption, its kind and a function that
 * picks the array out of a channel. The command map routes whole ranges of identifiers to one
 * handler, which finds the row, checks the array against the sweep and reports the outcome in a
 * message box. A new upload therefore needs a table row and also an identifier inside one of the
 * mapped ranges.
 */
#include "app/document/TamrixDocUpload.h"

#include "app/document/TamrixDoc.h"
#include "instruments/core/IMeas.h"
#include "platform/operator/Operator.h"

#include <iterator>

namespace {

using velloran::ui::CommandId;
using K = UploadKind;

// Each accessor is a lambda without captures that returns a reference into the channel given at
// call time, so nothing is copied and the table stays a compile-time constant. Rows need not be
// sorted, as the lookup compares identifiers one by one. The errorTerms indices do not follow menu
// order: 0 to 2 belong to (1,1), 3 to 5 to (2,1), 6 to 8 to (1,2) and 9 to 11 to (2,2).
constexpr UploadCommand kCommands[] = {
    {33058, "Upload crosstalk (1,2)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.calibration.errorTerms[6]; }},
    {33059, "Upload crosstalk (2,1)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.calibration.errorTerms[3]; }},
    {33060, "Upload directivity (1,1)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.calibration.errorTerms[0]; }},
    {33061, "Upload directivity (2,2)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.calibration.errorTerms[9]; }},
    {33062, "Upload load match (1,2)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.calibration.errorTerms[8]; }},
    {33063, "Upload load match (2,1)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.calibration.errorTerms[5]; }},
    {33064, "Upload reflection tracking (1,1)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.calibration.errorTerms[1]; }},
    {33065, "Upload reflection tracking (2,2)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.calibration.errorTerms[10]; }},
    {33066, "Upload source match (1,1)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.calibration.errorTerms[2]; }},
    {33067, "Upload source match (2,2)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.calibration.errorTerms[11]; }},
    {33068, "Upload transmission tracking (1,2)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.calibration.errorTerms[7]; }},
    {33069, "Upload transmission tracking (2,1)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.calibration.errorTerms[4]; }},
    // The free-space standards stand in for the GRL terms; the captions are the menu's own.
    {33099, "Upload GRI transmission tracking (1,2)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.standards.empty.s12; }},
    {33100, "Upload GRI transmission tracking (2,1)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.standards.empty.s21; }},
    {33098, "Upload GRI transmission tracking (1,1)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.standards.plate.s11; }},
    {33097, "Upload GRI transmission tracking (2,2)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.standards.plate.s22; }},
    {33096, "Upload GRI transmission crosstalk (1,2)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.standards.plate.s12; }},
    {33101, "Upload GRI transmission crosstalk (2,1)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.standards.plate.s21; }},
    {33094, "Upload GRI reflection crosstalk (1,1)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.standards.empty.s11; }},
    {33095, "Upload GRI reflection crosstalk (2,2)", K::ErrorTerm,
     [](CLine& l) -> CData& { return l.standards.empty.s22; }},
    {33116, "Upload GRI plate S11 measurement", K::Measurement,
     [](CLine& l) -> CData& { return l.standards.keptPlate.s11; }},
    {33117, "Upload GRI plate S21 measurement", K::Measurement,
     [](CLine& l) -> CData& { return l.standards.keptPlate.s21; }},
    {33118, "Upload GRI plate S12 measurement", K::Measurement,
     [](CLine& l) -> CData& { return l.standards.keptPlate.s12; }},
    {33119, "Upload GRI plate S22 measurement", K::Measurement,
     [](CLine& l) -> CData& { return l.standards.keptPlate.s22; }},
    {33120, "Upload GRI empty S11 measurement", K::Measurement,
     [](CLine& l) -> CData& { return l.standards.keptEmpty.s11; }},
    {33121, "Upload GRI empty S21 measurement", K::Measurement,
     [](CLine& l) -> CData& { return l.standards.keptEmpty.s21; }},
    {33122, "Upload GRI empty S12 measurement", K::Measurement,
     [](CLine& l) -> CData& { return l.standards.keptEmpty.s12; }},
    {33123, "Upload GRI empty S22 measurement", K::Measurement,
     [](CLine& l) -> CData& { return l.standards.keptEmpty.s22; }},
    {33071, "Upload measured S11", K::Measurement,
     [](CLine& l) -> CData& { return l.uploads.raw.s11; }},
    {33072, "Upload measured S21", K::Measurement,
     [](CLine& l) -> CData& { return l.uploads.raw.s21; }},
    {33073, "Upload measured S12", K::Measurement,
     [](CLine& l) -> CData& { return l.uploads.raw.s12; }},
    {33074, "Upload measured S22", K::Measurement,
     [](CLine& l) -> CData& { return l.uploads.raw.s22; }},
    {33076, "Upload rotated S11", K::Measurement,
     [](CLine& l) -> CData& { return l.uploads.rotated.s11; }},
    {33077, "Upload rotated S21", K::Measurement,
     [](CLine& l) -> CData& { return l.uploads.rotated.s21; }},
    {33078, "Upload rotated S12", K::Measurement,
     [](CLine& l) -> CData& { return l.uploads.rotated.s12; }},
    {33079, "Upload rotated S22", K::Measurement,
     [](CLine& l) -> CData& { return l.uploads.rotated.s22; }},
    {33081, "Upload rotated and de-embeded S11", K::Measurement,
     [](CLine& l) -> CData& { return l.uploads.deembedded.s11; }},
    {33082, "Upload rotated and de-embeded S21", K::Measurement,
     [](CLine& l) -> CData& { return l.uploads.deembedded.s21; }},
    {33083, "Upload rotated and de-embeded S12", K::Measurement,
     [](CLine& l) -> CData& { return l.uploads.deembedded.s12; }},
    {33084, "Upload rotated and de-embeded S22", K::Measurement,
     [](CLine& l) -> CData& { return l.uploads.deembedded.s22; }},
    {33105, "Upload short backed sample  measurement", K::Measurement,
     [](CLine& l) -> CData& { return l.uploads.shortBackedData; }},
    {33110, "Upload sample and backing measurement", K::Measurement,
     [](CLine& l) -> CData& { return l.uploads.arbSampleBackingData; }},
    {33111, "Upload backing measurement", K::Measurement,
     [](CLine& l) -> CData& { return l.uploads.arbBackingData; }},
    {33112, "Upload single sample  measurement", K::Measurement,
     [](CLine& l) -> CData& { return l.uploads.singleThicknessData; }},
    {33113, "Upload single sample  measurement", K::Measurement,
     [](CLine& l) -> CData& { return l.uploads.doubleThicknessData; }},
    {33108, "Upload sample and backing measurement", K::Measurement,
     [](CLine& l) -> CData& { return l.uploads.stackSampleBackingData; }},
    {33109, "Upload sample,backing and dielectric measurement", K::Measurement,
     [](CLine& l) -> CData& { return l.uploads.stackSampleBackingDielectricData; }},
};

// The menu caption serves as the title of the box, so the operator can see which upload the
// message is about.
void Tell(const char* text, const UploadCommand& command) {
    ShowMessageBox(text, command.caption, velloran::op::kOk);
}

} // namespace

// Search by identifier, not by caption: captions can repeat, as they do for 33108 and 33110.
// Returns null for an identifier without a row.
const UploadCommand* FindUploadCommand(CommandId id) {
    for (const UploadCommand& c : kCommands) {
        if (c.id == id) {
            return &c;
        }
    }
    return nullptr;
}

// The ranges cover 12 + 4 + 4 + 4 + 8 + 1 + 6 + 8 = 47 identifiers, one for each table row. An
// identifier in a range but without a row would reach the handler and do nothing; a row outside
// the ranges would never be reached from this map. The map is built once, on the first call.
const velloran::ui::CommandMap<CTamrixDoc>& UploadCommandMap() {
    using velloran::ui::OnCommandRange;
    using D = CTamrixDoc;
    // Every identifier of these ranges is an upload; the gaps between them belong to others.
    static const velloran::ui::CommandMap<D> map{
        OnCommandRange(33058, 33069, &D::OnUploadToAnalyzer),
        OnCommandRange(33071, 33074, &D::OnUploadToAnalyzer),
        OnCommandRange(33076, 33079, &D::OnUploadToAnalyzer),
        OnCommandRange(33081, 33084, &D::OnUploadToAnalyzer),
        OnCommandRange(33094, 33101, &D::OnUploadToAnalyzer),
        OnCommandRange(33105, 33105, &D::OnUploadToAnalyzer),
        OnCommandRange(33108, 33113, &D::OnUploadToAnalyzer),
        OnCommandRange(33116, 33123, &D::OnUploadToAnalyzer),
    };
    return map;
}

// The steps run in a fixed order: find the row, refresh derived data, require an analyzer, check
// the array, send it. Each failure after the first test ends with a single message.
void CTamrixDoc::OnUploadToAnalyzer(CommandId id) {
    const UploadCommand* command = FindUploadCommand(id);
    // An unknown identifier or an unsupported upload ends silently, before the channel is touched.
    if (!command || UploadsUnsupported()) {
        return;
    }
    CLine* line = channels.GetActiveChannel();
    const bool measurement = command->kind == UploadKind::Measurement;
    // The rotated arrays must be computed before the accessor result is examined, or an upload
    // could see old or empty data. This is done for every measurement upload, not just the rotated
    // ones, and also when no analyzer turns out to be connected. Error terms do not need it.
    if (measurement && line) {
        line->ComputeRotatedSParameters();
    }
    if (!instrument) {
        Tell("An instrument is required for this function.", *command);
        return;
    }
    // Without an active channel data stays null, and the test below stops at that first condition,
    // so line is not dereferenced. The pointer refers to the channel's own array, not to a copy.
    CData* data = line ? &command->array(*line) : nullptr;
    // An empty array is never sent, whatever the sweep says: the analyzer would take nothing.
    if (!data || data->GetSize() == 0 || data->GetSize() != line->sweep.numPoints) {
        // The same text covers a missing channel, an empty array and a length that differs from
        // the sweep. An array of 201 points with a sweep of 401 is reported as not existing; 0
        // points with a sweep of 0 is caught by the size test alone.
        Tell(measurement ? "The measurement does not exist." : "The error term does not exist.",
             *command);
        return;
    }
    // DownloadData sends towards the analyzer, despite how the name reads from the program's side;
    // 0 means success and any other value is reported as a failure.
    if (instrument->DownloadData(data) != 0) {
        Tell("The data could not be sent to the analyzer.", *command);
        return;
    }
    Tell(measurement ? "The measurement was sent to data." : "The error term was sent to data.",
         *command);
}
