#pragma once
// The three "Sample Holder" pages: CHolder1 for most models, CHolder3 for the single/double
// thickness model (5), CStackPP for the two-transmission stack (6). Each keeps its own holder
// kind, length unit, holder length, thickness and cutoff.

#include "setup/line/sheet/SheetMessage.h"

#include <optional>
#include <string>

// What choosing a holder kind does to a page's controls.
struct HolderLayout {
    enum class Rows {
        Template,         // every row at its template place
        ThicknessMovedUp, // holder-length (and distance) rows hidden, thickness in their place
        StackRowsMovedUp, // holder-length row hidden, every stack row one row up
    };
    bool cutoffEnabled = false;
    bool cutoffRewritten = false; // the cutoff text becomes "0.0"
    Rows rows = Rows::Template;
    std::string lengthLabel;         // empty: unchanged
    std::optional<std::string> note; // nullopt: hidden (CHolder1 only changes it)
    bool noteChanges = false;
};

// The stack page's known layers, in the channel's length unit; losses positive.
struct StackValues {
    double backingThickness = 0.0;
    double backingEpsImag = 0.0;
    double backingEpsReal = 0.0;
    double dielectricThickness = 0.0;
    double dielectricEpsImag = 0.0;
    double dielectricEpsReal = 0.0;

    bool operator==(const StackValues&) const = default;
};

class HolderPageBase {
public:
    static constexpr const char* kCaption = "Sample Holder";
    static constexpr const char* kCutoffUnits[] = {"Hz", "KHz", "MHz", "GHz"};

    int holderKind = 0; // 0 coax/TEM, 1 waveguide, 2 free space, 3 corrugated circular guide
    int lengthUnit = 0; // 0 inch, 1 mil, 2 cm, 3 mm
    double holderLength = 0.0;
    double thickness = 0.0;
    double cutoffValue = 0.0;
    std::string cutoffUnit = "GHz";
    bool showWhen = false;

    bool operator==(const HolderPageBase&) const = default;

    // Cutoff in Hz as the leave check reads it.
    double CutoffHz() const;
};

class CHolder1 : public HolderPageBase {
public:
    double distance = 0.0;
    bool deembed = false;
    double port1Thickness = 0.0;
    double port2Thickness = 0.0;
    double port1EpsReal = 1.0;
    double port1EpsImag = 0.0;
    double port2EpsReal = 1.0;
    double port2EpsImag = 0.0;
    bool adjustDistance = false;

    bool operator==(const CHolder1&) const = default;

    // "Deembed" is offered for models 0, 2, 7, 8 and 9; the adjust-distance box for 0, 1, 7.
    static bool DeembedEnabled(int model);
    static bool AdjustDistanceEnabled(int model);
    static HolderLayout Layout(int kind);
    // The page's rules; with the model (EnumCalcModel) a transmission model's holder must
    // also be as long as the distance to the sample plus its thickness.
    std::optional<SheetMessage> CheckLeave(int model = -1) const;
};

class CHolder3 : public HolderPageBase {
public:
    static HolderLayout Layout(int kind);
    std::optional<SheetMessage> CheckLeave() const;
};

class CStackPP : public HolderPageBase {
public:
    static constexpr const char* kNote =
        "Note: The distance to the sample is not required .  When using a GRL or Two-port "
        "isolation/response calibration the sample holder length is the thickness of the metal "
        "plate used during calibration. ";

    CStackPP() {
        holderKind = -1; // no button selected until the sheet fills the page
        lengthUnit = -1;
        cutoffUnit.clear();
    }
    StackValues stack;

    bool operator==(const CStackPP&) const = default;

    static HolderLayout Layout(int kind);
    std::optional<SheetMessage> CheckLeave() const;
};
