#include "instruments/core/ModuleIdentity.h"

#include "instruments/core/KnownModules.h"

#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>

using namespace velloran::instruments;

namespace velloran::instruments {
void PrintTo(ModuleFamily f, std::ostream* out) {
    static const char* const names[] = {"None",    "Unknown", "NamedCalSets", "Module6E",
                                        "Dalqmod", "Trekmod", "Osselmod",     "Module6F"};
    *out << names[static_cast<int>(f)];
}
} // namespace velloran::instruments

using Cap = ModuleCapability;
using Family = ModuleFamily;

namespace {

// One row per class-identifier text: the family and every capability, written out from the
// checks the programs made before, each a plain substring search:
//   5F6A = "...4F5F" or "...4F6A", 6E = "...4F6E", Dalqmod = "...4F5B", Trekmod = "...4F5D",
//   6F = "...4F6F";
//   named cal sets (free-text cal-set names, the cal-set page's extras, the calibration
//   check by selection) = 5F6A; "Select Cal Set..." = 5F6A or Dalqmod; error-term read-back
//   and upload, port count, IF bandwidth and power = 5F6A or 6E; IF bandwidth and power by
//   model and the linear-only sweep = Trekmod; settings verification, parameter selection and
//   the trigger's calibration check = not 6F.
struct Row {
    std::string clsid;
    Family family;
    bool named, selection, errorTerms, portCount, ifbw, ifbwByModel, linearOnly;
    bool verify, parameter, calCheck;
};

const Row kRows[] = {
    // clang-format off
    // clsid, family, then: named, select, terms, ports, ifbw, model, linear, verify, param, check
    {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5F}", Family::NamedCalSets, true,  true,  true,  true,  true,  false, false, true,  true,  true},
    {"{F6C91E5E-EFF4-11D2-9508-E759F1224F6A}", Family::NamedCalSets, true,  true,  true,  true,  true,  false, false, true,  true,  true},
    {"{F6C91E5E-EFF4-11D2-9508-E759F1224F6E}", Family::Module6E,     false, false, true,  true,  true,  false, false, true,  true,  true},
    {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}", Family::Dalqmod,      false, true,  false, false, false, false, false, true,  true,  true},
    {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}", Family::Trekmod,      false, false, false, false, false, true,  true,  true,  true,  true},
    {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5E}", Family::Osselmod,     false, false, false, false, false, false, false, true,  true,  true},
    {"{F6C91E5E-EFF4-11D2-9508-E759F1224F6F}", Family::Module6F,     false, false, false, false, false, false, false, false, false, false},
    // The Meas class every module declares but none creates, a lower-case text, a text
    // that is nearly an identifier: no family, the defaults.
    {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5A}", Family::Unknown,      false, false, false, false, false, false, false, true,  true,  true},
    {"{f6c91e5e-eff4-11d2-9508-e759f1224f5d}", Family::Unknown,      false, false, false, false, false, false, false, true,  true,  true},
    {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5}",  Family::Unknown,      false, false, false, false, false, false, false, true,  true,  true},
    {"",                                       Family::None,         false, false, false, false, false, false, false, true,  true,  true},
    // A substring search: braces and surrounding text do not matter.
    {"F6C91E5E-EFF4-11D2-9508-E759F1224F6E",   Family::Module6E,     false, false, true,  true,  true,  false, false, true,  true,  true},
    {"module F6C91E5E-EFF4-11D2-9508-E759F1224F5D here", Family::Trekmod, false, false, false, false, false, true, true, true, true, true},
    // A text naming two identifiers passed both of their checks.
    {"{F6C91E5E-EFF4-11D2-9508-E759F1224F6F}{F6C91E5E-EFF4-11D2-9508-E759F1224F5F}",
                                               Family::NamedCalSets, true,  true,  true,  true,  true,  false, false, false, false, false},
    {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}",
                                               Family::Dalqmod,      false, true,  false, false, false, true,  true,  true,  true,  true},
    // clang-format on
};

const Row& rowOf(const std::string& clsid) {
    for (const Row& r : kRows)
        if (r.clsid == clsid)
            return r;
    throw std::logic_error("no row for " + clsid);
}

void expectRow(const ModuleIdentity& m, const Row& r) {
    EXPECT_EQ(m.family(), r.family);
    EXPECT_TRUE(m.is(r.family));
    EXPECT_EQ(m.has(Cap::NamedCalSets), r.named);
    EXPECT_EQ(m.has(Cap::CalSetSelection), r.selection);
    EXPECT_EQ(m.has(Cap::ErrorTermTransfer), r.errorTerms);
    EXPECT_EQ(m.has(Cap::PortCountQuery), r.portCount);
    EXPECT_EQ(m.has(Cap::IfbwAndPower), r.ifbw);
    EXPECT_EQ(m.has(Cap::IfbwAndPowerByModel), r.ifbwByModel);
    EXPECT_EQ(m.has(Cap::LinearSweepOnly), r.linearOnly);
    EXPECT_EQ(m.has(Cap::SettingsVerification), r.verify);
    EXPECT_EQ(m.has(Cap::ParameterSelection), r.parameter);
    EXPECT_EQ(m.has(Cap::CalibrationCheck), r.calCheck);
}

} // namespace

TEST(ModuleIdentity, EveryClassIdentifierGivesTheFamilyAndCapabilitiesItAlwaysHad) {
    for (const Row& r : kRows) {
        SCOPED_TRACE("clsid \"" + r.clsid + "\"");
        expectRow(ModuleIdentity::fromClsid(r.clsid), r);
    }
}

TEST(ModuleIdentity, NoModuleIsAnEmptyText) {
    expectRow(ModuleIdentity(), rowOf(""));
}

TEST(ModuleIdentity, OnlyTheFamiliesNamedInTheTextAreReported) {
    const ModuleIdentity both = ModuleIdentity::fromClsid(
        "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}");
    for (int f = 0; f < kModuleFamilyCount; ++f) {
        const auto family = static_cast<Family>(f);
        EXPECT_EQ(both.is(family), family == Family::Trekmod || family == Family::Dalqmod) << f;
    }
    const ModuleIdentity unknown =
        ModuleIdentity::fromClsid("{00000000-0000-0000-0000-000000000000}");
    EXPECT_TRUE(unknown.is(Family::Unknown));
    EXPECT_FALSE(unknown.is(Family::None));
}

TEST(ModuleIdentity, TheSuitesModulesAreRecognisedByTheClassTheyRegister) {
    const struct {
        MeasModuleInfo info;
        Family family;
    } modules[] = {{TrekmodModuleInfo(), Family::Trekmod},
                   {DalqmodModuleInfo(), Family::Dalqmod},
                   {OsselmodModuleInfo(), Family::Osselmod}};
    for (const auto& m : modules) {
        SCOPED_TRACE(m.info.moduleName);
        // The registry's text form, which the document stores as "INSTRUMENT CLSID".
        EXPECT_EQ(ModuleIdentity::fromClsid(velloran::com::toString(m.info.clsid)).family(),
                  m.family);
    }
}
