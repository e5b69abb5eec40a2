#pragma once
// The "Measurement Model" page: the calculation model (0-9), its description, and the options
// of the polynomial-fit and HT models.

#include "setup/line/sheet/SheetMessage.h"

#include <optional>
#include <string>

class CModel {
public:
    static constexpr const char* kCaption = "Measurement Model";
    // The shown captions of the model buttons, by model ("&&" shows as "&").
    static constexpr const char* kButtonCaptions[10] = {
        "Ref/Tran μ&&ε",      "Refl/Tran ε Prec'n", "Tran ε Fast",
        "Refl ε short bck'd", "Refl ε arb. bck'd",  "Refl μ&&ε 2 pos/2 thk",
        "Stack Tran μ&&ε",    "Poly Ref/Tran μ&&ε", "Poly Tran ε",
        "HT Tran ε"};
    // The buttons from the top of the group; the HT button (9) is hidden.
    static constexpr int kButtonOrder[9] = {0, 1, 2, 7, 8, 6, 3, 4, 5};
    static constexpr const char* kOrderChoices[6] = {"Auto", "0", "1", "2", "3", "4"};

    int model = 0;
    bool verifyEstimate = false;
    bool precisionUnavailable = false;
    int orderChoice = 2;
    bool showStatistics = false;

    bool operator==(const CModel&) const = default;

    // Dialog initialisation: with the precision model unavailable a stored model 1 becomes 0.
    // True when it did (the page is then modified).
    bool Initialise();
    // The order combo, its group and label are enabled for the polynomial fits (7, 8).
    static bool OrderOptionsEnabled(int model) { return model == 7 || model == 8; }
    // "Show Statistical Results" is enabled for 7, 8 and 9.
    static bool StatisticsEnabled(int model) { return model >= 7 && model <= 9; }
    // The description shown for a model; an empty text outside 0-9.
    static std::string Description(int model);

    std::optional<SheetMessage> CheckLeave() const;
};
