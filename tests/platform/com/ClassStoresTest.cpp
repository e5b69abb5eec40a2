// The machine-wide class stores read beside the user's: what a class the user's store lacks
// takes from them, a relative library path taken from the store's own folder, the categories'
// classes of both each once, and velloran-regsvr --store writing one.
#include "platform/com/ClassStores.h"

#include "platform/com/ClassRegistry.h"
#include "tests/platform/registry/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace velloran::com;
using velloran::registry::Store;

namespace machine_stores_test {

constexpr CATID kAnalyzers = makeGuid("{3D47EC6E-ECC2-11D2-9508-FFB8806A0556}");
constexpr const char* kAlpha = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";
constexpr const char* kBeta = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}";
constexpr const char* kGamma = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5E}";

ClassInfo meas(const char* module, const char* clsid) {
    ClassInfo c;
    c.clsid = *parseGuid(clsid);
    c.description = std::string(module) + " class";
    c.progId = std::string(module) + ".Meas.1";
    c.categories = {{kAnalyzers, "Network analyzer"}};
    return c;
}

class MachineStores : public ::testing::Test {
protected:
    void TearDown() override { setMachineClassStores({}); }
    TempDir dir;
    Store user{dir.path() / "user" / "registry.txt"};
    Store machine{dir.path() / "usr" / "share" / "velloran" / "classes.txt"};
};

TEST(MachineClassStore, LiesInTheShareFolderBesideTheProgramsFolder) {
    EXPECT_EQ(machineClassStoreOf("/usr/bin/vudo"), "/usr/share/velloran/classes.txt");
    EXPECT_EQ(machineClassStoreOf("/b/programs/vudo/vudo"),
              "/b/programs/share/velloran/classes.txt");
}

TEST_F(MachineStores, WhatTheUsersStoreLacksComesFromTheMachinesAndTheUsersOwnWins) {
    ASSERT_EQ(registerClass(machine, meas("Alpha", kAlpha), "../../lib/velloran/Alpha.so"), S_OK);
    ASSERT_EQ(registerClass(machine, meas("Beta", kBeta), "/opt/beta/Beta.so"), S_OK);
    ASSERT_EQ(registerClass(user, meas("Beta", kBeta), "/home/me/Beta.so"), S_OK);
    ASSERT_EQ(registerClass(user, meas("Gamma", kGamma), "/home/me/Gamma.so"), S_OK);
    setMachineClassStores({machine});

    struct Row {
        const char* clsid;
        std::string path; // expected library
    } rows[] = {
        {kAlpha, (dir.path() / "usr" / "lib" / "velloran" / "Alpha.so").string()},
        {kBeta, "/home/me/Beta.so"},
        {kGamma, "/home/me/Gamma.so"},
    };
    for (const Row& r : rows) {
        std::string path;
        ASSERT_EQ(inprocServerPath(user, *parseGuid(r.clsid), path), S_OK) << r.clsid;
        EXPECT_EQ(path, r.path) << r.clsid;
    }
    CLSID clsid{};
    ASSERT_EQ(clsidFromProgId(user, "Alpha.Meas.1", clsid), S_OK);
    EXPECT_EQ(toString(clsid), kAlpha);
    EXPECT_EQ(classDescription(user, *parseGuid(kAlpha)), "Alpha class");
    EXPECT_EQ(categoryDescription(user, kAnalyzers), "Network analyzer");
    // Each class once, in the order of the class ids' texts.
    const std::vector<CLSID> listed = classesInCategory(user, kAnalyzers);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(toString(listed[0]), kBeta);
    EXPECT_EQ(toString(listed[1]), kAlpha);
    EXPECT_EQ(toString(listed[2]), kGamma);
    // Without the machine's store the user's classes alone.
    setMachineClassStores({});
    std::string path;
    EXPECT_EQ(inprocServerPath(user, *parseGuid(kAlpha), path), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(clsidFromProgId(user, "Alpha.Meas.1", clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(classesInCategory(user, kAnalyzers).size(), 2u);
}

TEST_F(MachineStores, AMissingMachineStoreAddsNothing) {
    setMachineClassStores({machine}); // no such file yet
    std::string path;
    EXPECT_EQ(inprocServerPath(user, *parseGuid(kAlpha), path), REGDB_E_CLASSNOTREG);
    EXPECT_TRUE(classesInCategory(user, kAnalyzers).empty());
}

TEST(RegistrationStore, RegsvrWritesTheStoreItIsGivenAndLeavesTheUsersAlone) {
    TempDir dir;
    const auto config = dir.path() / "config";
    const auto classes = dir.path() / "share" / "velloran" / "classes.txt";
    const std::string command = "env XDG_CONFIG_HOME='" + config.string() +
                                "' '" + std::string(REGSVR) + "' -s --store '" +
                                classes.string() + "' '" + std::string(COUNTER_MODULE) + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Store written(classes);
    std::vector<std::string> clsids;
    ASSERT_EQ(written.subkeys("Software\\Classes\\CLSID", clsids), velloran::registry::Status::Ok);
    EXPECT_FALSE(clsids.empty());
    EXPECT_FALSE(std::filesystem::exists(config / "Corvane" / "Velloran" / "registry.txt"));
}

} // namespace machine_stores_test
