#include "instruments/core/ModuleIdentity.h"

#include "instruments/core/ModuleClassIds.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace velloran::instruments {
namespace {

using Cap = ModuleCapability;

constexpr std::size_t bit(ModuleFamily f) {
    return static_cast<std::size_t>(f);
}
constexpr std::size_t bit(Cap c) {
    return static_cast<std::size_t>(c);
}

std::bitset<kModuleCapabilityCount> capabilities(std::initializer_list<Cap> list) {
    std::bitset<kModuleCapabilityCount> set;
    for (Cap c : list)
        set.set(bit(c));
    return set;
}

// What every module has unless its family withholds it.
const std::bitset<kModuleCapabilityCount>& defaults() {
    static const auto set =
        capabilities({Cap::SettingsVerification, Cap::ParameterSelection, Cap::CalibrationCheck});
    return set;
}

struct FamilyRow {
    ModuleFamily family;
    std::array<std::string_view, 2> clsids; // the second may be empty
    std::bitset<kModuleCapabilityCount> grants;
    std::bitset<kModuleCapabilityCount> withholds;
};

// One row per family, in ModuleFamily order.
const std::vector<FamilyRow>& familyRows() {
    static const std::vector<FamilyRow> rows = {
        {ModuleFamily::NamedCalSets,
         {kNamedCalSets5FClsid, kNamedCalSets6AClsid},
         capabilities({Cap::NamedCalSets, Cap::CalSetSelection, Cap::ErrorTermTransfer,
                       Cap::PortCountQuery, Cap::IfbwAndPower}),
         {}},
        {ModuleFamily::Module6E,
         {kModule6EClsid},
         capabilities({Cap::ErrorTermTransfer, Cap::PortCountQuery, Cap::IfbwAndPower}),
         {}},
        {ModuleFamily::Dalqmod, {kDalqmodClsid}, capabilities({Cap::CalSetSelection}), {}},
        {ModuleFamily::Trekmod,
         {kTrekmodClsid},
         capabilities({Cap::IfbwAndPowerByModel, Cap::LinearSweepOnly}),
         {}},
        {ModuleFamily::Osselmod, {kOsselmodClsid}, {}, {}},
        {ModuleFamily::Module6F,
         {kModule6FClsid},
         {},
         capabilities({Cap::SettingsVerification, Cap::ParameterSelection, Cap::CalibrationCheck})},
    };
    return rows;
}

// The identifier inside its braces, as the stored texts are searched.
std::string_view unbraced(std::string_view clsid) {
    return clsid.substr(1, clsid.size() - 2);
}

} // namespace

ModuleIdentity::ModuleIdentity() : capabilities_(defaults()) {
    families_.set(bit(ModuleFamily::None));
}

ModuleIdentity ModuleIdentity::fromClsid(std::string_view text) {
    ModuleIdentity identity;
    identity.families_.reset();
    std::bitset<kModuleCapabilityCount> granted, withheld;
    for (const FamilyRow& row : familyRows())
        for (std::string_view clsid : row.clsids)
            if (!clsid.empty() && text.find(unbraced(clsid)) != std::string_view::npos) {
                identity.families_.set(bit(row.family));
                granted |= row.grants;
                withheld |= row.withholds;
            }
    if (identity.families_.none())
        identity.families_.set(bit(text.empty() ? ModuleFamily::None : ModuleFamily::Unknown));
    identity.capabilities_ = (defaults() | granted) & ~withheld;
    return identity;
}

ModuleFamily ModuleIdentity::family() const {
    for (int f = 0; f < kModuleFamilyCount; ++f)
        if (families_.test(static_cast<std::size_t>(f)))
            return static_cast<ModuleFamily>(f);
    return ModuleFamily::None;
}

bool ModuleIdentity::is(ModuleFamily family) const {
    return families_.test(bit(family));
}

bool ModuleIdentity::has(ModuleCapability capability) const {
    return capabilities_.test(bit(capability));
}

} // namespace velloran::instruments
