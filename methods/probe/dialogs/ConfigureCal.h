#pragma once
// "Configure Cal...": the sheet "Calibration - Channel %d" with the pages "Calibration type"
// and "User Defined Standards", their values and rules, and the command that fills the
// sheet from the active channel and applies it after OK.

#include "methods/probe/channel/UserStandard.h"

#include <array>
#include <functional>
#include <string>

class CProbe;

namespace velloran::probe {

struct TwinLeadValues {
    int units = 0;            // 0 inch, 1 mil, 2 cm, 3 mm
    double diameter = 0.1562; // conductor diameter, in units
    double spacing = 0.842;   // maximum spacing, in units
    double depth = 1.0;       // insertion depth, in units
    double load = 100.0;      // ohms
};
inline constexpr const char* kTwinUnits[] = {"inch", "mil", "cm", "mm"};

// The "Calibration type" page.
struct CalTypeValues {
    int calType = 1;     // 0 load/air/short, 1 air/short/water, 2 user defined
    int probeType = 1;   // 0 .. 3
    int refreshStd = 0;  // 0 air, 1 short, 2 water, 3 the module
    double waterTemp = 25.0; // degrees Celsius
    TwinLeadValues twin;
    bool builtIn = false; // the analyzer's own standards stand in for the module
};
inline constexpr const char* kCalTypeNames[] = {"Load/air/short", "Air/short/water",
                                                 "User defined"};
inline constexpr const char* kProbeTypeNames[] = {"PravoA", "High temperature", "Slim form",
                                                  "Performance"};
// The refresh standards' captions; the last reads "QuickCal" with a built-in module.
std::array<std::string, 4> RefreshStandardNames(bool builtIn);

// The "User Defined Standards" page: three standards, each a relaxation or a table file.
class UserStdsPage {
public:
    static constexpr const char* kModels[] = {"Debye", "Cole-Cole", "Cole-Davidson",
                                              "Select File..."};
    // Chooses a table file (true with the path after OK).
    using ChooseFile = std::function<bool(std::string& path)>;
    // What the page shows of standard k (0 .. 2).
    struct Layout {
        bool parameters = true; // Eo, Einf, Tau and the label
        bool alpha = true;      // the alpha (beta) row
        std::string alphaCaption = "Alpha";
        bool file = false;      // the table file box
        std::string fileText;   // "File: " and the file name
    };

    std::array<int, 3> models{1, 1, 1};
    std::array<double, 3> alpha{}, epsInf{}, epsS{}, tau{};
    std::array<std::string, 3> labels;
    std::array<CUserStandard*, 3> standards{}; // the channel's, borrowed

    Layout LayoutOf(int k) const;
    // A new model chosen for standard k: "Select File..." asks for a file and reads it now;
    // a refused or cancelled file keeps the model it had.
    void OnModelChange(int k, int model, const ChooseFile& choose);
};

struct ConfigureCalSheet {
    std::string caption;
    CalTypeValues calType;
    UserStdsPage userStds;
    int page = 0; // in: the page to open on; out: the page active at OK
};

// Shows the sheet; true after OK.
using ShowConfigureCal = std::function<bool(ConfigureCalSheet& sheet)>;
// The command: fills the sheet from the channel, and after OK applies it (the refresh
// standard "module" only with a module at hand, the operator told otherwise), reloads the
// probe's coefficients and remembers the page. False after Cancel, nothing changed.
bool ConfigureCal(CProbe& probe, int& rememberedPage, const ShowConfigureCal& show);

} // namespace velloran::probe
