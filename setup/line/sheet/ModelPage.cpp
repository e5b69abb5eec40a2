/*
 * Holds the descriptive texts of the ten calculation models and the rules that keep an unavailable
 * precision model from being used. A description is put together on request: the model number
 * picks a table entry, its pieces are joined, and the doubled ampersands are reduced last. The
 * availability rule is applied twice, once when the dialog starts, where the stored choice is
 * replaced, and once when the page is left, where a message is returned for the caller to show.
 */
#include "setup/line/sheet/ModelPage.h"

#include "platform/operator/Operator.h"

#include <vector>

namespace {

// Holds pointers to string literals, so nothing here owns or frees text. The summary is running
// prose cut into pieces, while each entry of lines becomes a line of its own.
struct ModelText {
    const char* title;
    std::vector<const char*> summary; // joined without separator
    std::vector<const char*> lines;
};

// Shared by models 3 and 4, which list the same requirements. Text() copies it into its table on
// the first call, so that call must come after this file's static initialisation, or the copies
// would be empty.
const std::vector<const char*> kReflectionOnlyLines = {
    "S-parameters: S11",    "Calibration: S11 1-port",          "Sample position defined: yes",
    "Number of samples: 1", "Sample thickness: 1/2 wavelength", "Results: permittivity"};

// The table is built once, on the first call, and lives until the program ends, so the returned
// reference stays valid. An entry's position is its model number, so entries must not be
// reordered. The index is not checked here: the caller must keep it within 0-9.
const ModelText& Text(int model) {
    static const ModelText texts[10] = {
        {"Reflection/Transmission μ and ε Nicolson-Ross Model",
         {"Fast; best for magnetic, waveguide, short samples; 1/2 wavelength",
          " discontinuities for long, low loss samples."},
         {"S-parameters: S11, S21, S12, && S22", "     (S11 && S21 if sample position defined)",
          "Calibration: full 2-port", "     (one-path 2-port if S11 && S21 only)",
          "Sample position defined: approximation adequate",
          "     when all 4 S-parameters are measured;", "     otherwise exact position required",
          "Number of samples: 1", "Sample thickness: 1/4 wavelength",
          "Results: permittivity && permeability"}},
        {"Reflection/Transmission ε Precision Model",
         {"Accurate; no 1/2 wavelength discontinuities; best for long, low",
          " loss samples; no magnetic materials; position invariant."},
         {"S-parameters: S11, S21, S12 && S22", "Calibration: full 2-port",
          "Sample position defined: approximation adequate", "Number of samples: 1",
          "Sample thickness: multiple 1/2 wavelength", "Results: permittivity"}},
        {"Transmission ε Fast Model",
         {"Best non-magnetic model; no 1/2 wavelength dis- continuities; best for long, low",
          " loss samples; no magnetic materials; position invariant."},
         {"S-parameters: S21 && S12", "Calibration: full 2-port",
          "Sample position defined: not required", "Number of samples: 1",
          "Sample thickness: multiple 1/2 wavelength", "Results: permittivity"}},
        {"Reflection-Only ε Short-Backed Model",
         {"Sample backed by short; simple; best for liquid, powder or high temperature",
          " samples; no magnetic materials."},
         kReflectionOnlyLines},
        {"Reflection-Only ε Arbitrary-Backed Model",
         {"Sample backed by an arbitrary, but repeatable termination. Two",
          " measurements required: one with backing alone, one with sample",
          " and backing together.  Simple; best for thin film or high temperature samples."},
         kReflectionOnlyLines},
        {"Reflection-Only μ and ε Single/Double Thickness Model",
         {"Requires two samples.  The second sample must be twice the thickness",
          " of the first sample.  Two measurements required: (1)single thickness",
          " sample backed by short and (2)double thickness sample backed by",
          " short.  Best for magnetic, liquid, powder or high temperature samples."},
         {"S-parameters: S11", "Calibration: S11 1-port", "Sample position defined: yes",
          "Number of samples: 2 ", "Sample thickness:", "            Sample 1: 1/4 wavelength",
          "            Sample 2: 2*Sample 1 thickness", "Results: permittivity && permeability"}},
        {"Two Transmission μ and ε Model",
         {"Best  for magnetic, samples.  Model uses two", "\n ",
          "transmission measurements. One is of sample.", "\n",
          "The sample may be backed by a known", "\n", "dielectric. The second is of the sample,",
          "\n", "backing and another known dielectric. ", "\n",
          "Useful for freespace measurements."},
         {"S-parameters: S21 && S12 or S21", "Calibration: full 2-port or two-port transmission",
          "  resp/isol cal.", "Sample position defined: not required", "Number of samples: 2",
          "Sample thickness: 1/4 wavelength", "Results: permittivity && permeability"}},
        {"Reflection/Transmission μ and ε Polynomial Fit Model",
         {"Best  for magnetic, samples.  Model eliminates discontinuities ",
          "associated with the Nicolson-Ross Model."},
         {"S-parameters: S11, S21, S12, && S22", "  (S11 && S21 if sample position defined)",
          "Calibration: full 2-port", "  (one-path 2-port if S11 && S21 only)",
          "Sample position defined: approximation adequate",
          "  when all 4 S-parameters are measured otherwise;", "  exact position required;",
          "Number of samples: 1", "Sample thickness: 1/4  wavelength",
          "Results: permittivity && permeability"}},
        {"Transmission ε Polynomial Fit Model",
         {"Best  for non-magnetic, samples.  Model eliminates discontinuities ",
          "associated with the Nicolson-Ross Model."},
         {"S-parameters: S21 && S12", "Calibration: full 2-port",
          "Sample position defined: not required", "Number of samples: 1",
          "Sample thickness: 1/2  wavelength", "Results: permittivity"}},
        {"Transmission ε HT Model",
         {"Best  for non-magnetic, low loss samples.  Model assumes e'",
          "can be represented by a straight line.  e'' is the Hilbert transform of e'."},
         {"S-parameters: S21 && S12", "Calibration: full 2-port",
          "Sample position defined: not required", "Number of samples: 1",
          "Sample thickness: 1/2  wavelength", "Results: permittivity"}},
    };
    return texts[model];
}

// The texts keep the doubled ampersand of the dialog resources; it shows as one.
std::string Shown(std::string text) {
    // After an erase the surviving ampersand sits at the found position, so the search resumes one
    // further on and never pairs it with the next character. "a&&b" becomes "a&b", and four in a
    // row become two.
    for (size_t at = text.find("&&"); at != std::string::npos; at = text.find("&&", at + 1)) {
        text.erase(at, 1);
    }
    return text;
}

} // namespace

// precisionUnavailable has to be set before this call. A second call returns false, because the
// model is 0 by then and nothing is left to replace.
bool CModel::Initialise() {
    if (precisionUnavailable && model == 1) {
        model = 0;
        return true;
    }
    return false;
}

std::string CModel::Description(int model) {
    // This check is what protects the unchecked index in Text().
    if (model < 0 || model > 9) {
        return {};
    }
    const ModelText& text = Text(model);
    std::string out = std::string(text.title) + "\n\n";
    // Nothing is put between the pieces, so a space or line break has to be part of a piece, as
    // with the separate "\n" entries of model 6.
    for (const char* piece : text.summary) {
        out += piece;
    }
    // Together with the break before the first entry this leaves one blank line between summary
    // and list. Breaks go before entries, so the text ends without one.
    out += "\n";
    for (const char* line : text.lines) {
        out += "\n";
        out += line;
    }
    return Shown(out);
}

std::optional<SheetMessage> CModel::CheckLeave() const {
    // Initialise() only replaces the model stored at the start; this test catches model 1 when it
    // is chosen afterwards. The choice itself is left unchanged.
    if (model == 1 && precisionUnavailable) {
        return SheetMessage{"This model is disabled. Please use another model.", "Error",
                            velloran::op::kOk | velloran::op::kIconStop};
    }
    return std::nullopt;
}
