/*
 * Moves S-parameters between the active channel and Touchstone files. Saving gathers the four
 * measured parameters into one set, refuses an empty or incomplete set before the options dialog
 * opens, and converts the values to the chosen number format on the way out. Importing checks the
 * channel's model, sample thickness and cutoff first, then reads the file, refers it to 50 ohms
 * and hands it on for a new channel. Exceptions from reading and writing are caught here and shown
 * to the user as message text.
 */
#include "app/datafiles/DataFileSupport.h"
#include "app/datafiles/DataFiles.h"
#include "app/document/TamrixDoc.h"
#include "engine/line/LineUnits.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/touchstone/Renormalize.h"
#include "model/touchstone/TS2Parser.h"
#include "model/touchstone/TSParser.h"
#include "model/touchstone/TSParserException.h"
#include "model/touchstone/TouchstoneValues.h"
#include "model/touchstone/TouchstoneVersion.h"
#include "platform/operator/Operator.h"
#include "platform/text/Printf.h"
#include "platform/text/Strings.h"
#include "platform/ui/core/FileDialog.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace datafiles {
namespace {

namespace op = velloran::op;

constexpr int kMeasuredKind = 5;
constexpr double kChannelReference = 50.0; // ohms
// The order is a contract: index k names set.values[k], which CollectMeasuredSet fills from the
// container numbered 21 + k. So k = 2 is S12, read from 23; reordering one side alone would swap
// parameters in the saved file.
constexpr std::array<const char*, 4> kNames = {"S11", "S21", "S12", "S22"};

void Error(const std::string& text) {
    op::Current().MessageBox(text, "Error", op::kOk | op::kIconStop);
}

} // namespace

// Gathers the four parameters in two passes, first counting the containers, then copying their
// values. The field complete turns true only at the very end, and an early return can leave
// frequencies and some values filled, so callers must test it before using the set. The count in
// found lets them tell "nothing measured" from "partly measured".
MeasuredSet CollectMeasuredSet(const CLine& line) {
    MeasuredSet set;
    CActiveMeasMgr& measured = *GetActiveMeasMgr();
    const CMeasDataId id(line.GetChannelNumber(), kMeasuredKind);
    std::array<CDataContainer*, 4> sets{};
    for (int k = 0; k < 4; ++k) {
        if (measured.HasData(21 + k, id)) {
            sets[static_cast<std::size_t>(k)] = measured.GetContainer(21 + k, id);
            ++set.found;
        }
    }
    // With fewer than four found, at least one pointer is still null, and the loop below
    // dereferences them all.
    if (set.found < 4)
        return set;
    // A file takes all four parameters on one frequency list, or none.
    for (std::size_t k = 0; k < 4; ++k) {
        std::vector<double> fk;
        std::vector<double> re, im;
        // The lists are compared exactly, so one differing point or a different length leaves the
        // set incomplete. The first parameter has nothing to compare with and instead sets the
        // list for the other three.
        if (!sets[k]->GetPlotData(13, fk, re, im) || (k > 0 && fk != set.frequencies) ||
            re.size() != fk.size() || im.size() != fk.size() || fk.empty())
            return set;
        if (k == 0)
            set.frequencies = fk;
        set.values[k].resize(fk.size());
        for (std::size_t i = 0; i < fk.size(); ++i)
            set.values[k][i] = CComplex{re[i], im[i]};
    }
    // One date stands for the whole set: that of the first parameter, S11.
    set.date = sets[0]->timeStamp;
    set.complete = true;
    return set;
}

// Builds the file's data from a complete set and writes it as a two-port file. Errors are not
// caught here but pass to the caller as exceptions.
void WriteMeasuredSet(const std::string& path, const MeasuredSet& set, const CLine& line,
                      const std::string& instrumentId, int format, const std::string& unit,
                      const std::vector<std::string>& comments) {
    CSnPData data;
    for (double v : set.frequencies)
        data.Add(v);
    for (std::size_t k = 0; k < 4; ++k) {
        auto parameter = std::make_unique<CSParameter>(kNames[k]);
        for (const CComplex& value : set.values[k]) {
            // Works on a copy, so the set keeps its real and imaginary parts. The value 0 + 1i
            // goes out as 1 and 90 degrees for format 0, as 0 dB and 90 degrees for format 1, and
            // as 0 and 1 for any other format.
            CComplex z = value;
            if (format == 0)
                z = ComplexToMagDeg(z);
            else if (format == 1)
                z = ComplexToDbDeg(z);
            parameter->values.Add(z);
        }
        data.Add(std::move(parameter));
    }
    TSFileHeader header;
    header.instrumentId = instrumentId;
    header.date = set.date;
    header.commentLines = comments;
    // Must name the format the values were converted to above, because a reader of the file
    // interprets each pair of numbers by it.
    header.dataFormat = format;
    header.frequencyUnit = unit;
    header.portCount = 2;
    header.ports = {line.sweep.port1, line.sweep.port2};
    TSParser(2).Write(path, header, data);
}

void SaveSParameters(DataFileContext& c, SaveSnPOptions& options) {
    CTamrixDoc& doc = *c.document;
    CLine* line = doc.channels.GetActiveChannel();
    if (!line)
        return;
    const std::string caption =
        velloran::text::Sprintf("Save S-Parameters - Channel %d", line->GetChannelNumber());
    const MeasuredSet set = CollectMeasuredSet(*line);
    // Tested before complete, since an empty set is incomplete too and would otherwise get the
    // message about differing frequencies.
    if (set.found == 0) {
        op::Current().MessageBox("There is no S-parameters to be saved.", caption,
                                 op::kOk | op::kIconExclamation);
        return;
    }
    if (!set.complete) {
        op::Current().MessageBox("The S-parameters of this channel are incomplete: all four "
                                 "must be measured on the same frequencies.",
                                 caption, op::kOk | op::kIconExclamation);
        return;
    }
    // Set before the dialog is asked, which shows it as its window title. The options belong to
    // the caller, so what is chosen here is still there at the next save.
    options.caption = caption;
    options.Open();
    if (!c.dialogs->AskSnPOptions(options))
        return;
    try {
        WriteMeasuredSet(options.path, set, *line, doc.GetInstrumentId(), options.format,
                         options.unit, options.commentLines);
    } catch (const std::exception& e) {
        op::Current().MessageBox(e.what(), caption, op::kOk | op::kIconExclamation);
    }
}

// Returns an empty string on success and the reason for refusal otherwise. The file is read into a
// local object and moved to data in the last step, so a failure in reading or renormalising leaves
// the caller's data as it was.
std::string ReadTouchstoneForImport(const std::string& path, CSnPData& data) {
    const std::string ext =
        velloran::text::ToUpperAscii(std::filesystem::path(path).extension().string());
    if (ext != ".S2P" && ext != ".TS")
        return "Unsupported file format";
    try {
        // The content picks the reader; the name only when the content does not tell.
        TouchstoneVersion version = TouchstoneVersion::kUnknown;
        std::error_code ec;
        // The overload with an error code returns false instead of throwing. A path that cannot be
        // found skips detection, and the extension then picks the reader.
        if (std::filesystem::exists(path, ec))
            version = DetectTouchstoneVersion(std::filesystem::path(path));
        if (version == TouchstoneVersion::kUnknown)
            version = ext == ".TS" ? TouchstoneVersion::kTwo : TouchstoneVersion::kOne;
        CSnPData read;
        if (version == TouchstoneVersion::kTwo)
            TS2Parser().Read(path, read);
        else
            TSParser(2).Read(path, read);
        // The new channel takes S11, S21, S12 and S22 point for point, against the 50 ohms
        // the analyzer measures with.
        // A file of more ports is renormalised whole before its first two are taken.
        read.Require({"S11", "S21", "S12", "S22"});
        // The number of references serves as the port count, with 2 as the minimum: no references
        // gives 2, four give 4.
        const int ports = std::max(2, static_cast<int>(read.references.size()));
        RenormalizeTo(read, ports, kChannelReference);
        data.TakeFrom(read);
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

void ImportTouchstone(DataFileContext& c) {
    CTamrixDoc& doc = *c.document;
    CLine* line = doc.channels.GetActiveChannel();
    if (!line)
        return;
    const int model = line->options.model;
    if (model == 4 || model == 5 || model == 6) {
        Error("The calculation model you selected requires two measurements and is not "
              "supported. Please choose another model.");
        return;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(line->holder.sampleThickness > 0.0)) {
        op::Current().MessageBox("The sample thickness must be greater than zero.", "Vudo",
                                 op::kOk | op::kIconExclamation);
        line->ShowSetupSheet(3);
        return;
    }
    // The start frequency is kept in the user's unit and has to be scaled before the cutoff check:
    // 8.2 with a factor of 1e9 becomes 8.2e9.
    const double start = line->sweep.startFrequency * GetFrequencyFactor(line->sweep.startUnit);
    if (line->holder.CutsOff(start)) {
        op::Current().MessageBox("The cutoff frequency must be less than the start frequency.",
                                 "Vudo", op::kOk | op::kIconExclamation);
        line->ShowSetupSheet(3);
        return;
    }
    velloran::ui::FileRequest request;
    request.open = true;
    request.title = "Open Touchstone File";
    request.filter = "TouchStone 1.0 (*.s2p)|*.s2p|TouchStone 2.0 (*.ts)|*.ts||";
    const std::optional<std::string> path = velloran::ui::CurrentFileChooser().Choose(request);
    if (!path)
        return;
    CSnPData data;
    if (const std::string refused = ReadTouchstoneForImport(*path, data); !refused.empty()) {
        Error(refused);
        return;
    }
    // Comes after the read, so a refused file does not announce a new channel.
    ShowOnce(doc, *c.dialogs, kImportMessageId, "The data trace will be created in a new channel.",
             "Import");
    if (!c.actions) {
        ShowUnavailable("Importing a Touchstone file into a new channel");
        return;
    }
    // The file name without folder and extension goes along with the data: "data/sample.s2p" gives
    // "sample".
    c.actions->ImportSnP(std::filesystem::path(*path).stem().string(), data);
}

} // namespace datafiles
