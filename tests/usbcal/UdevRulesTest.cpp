// The package's udev rules as the build made them: well-formed udev syntax (udevadm verify
// where the installed udev has it, and our own reading in every case), access for the seat's
// user and the plugdev group to every USBTMC analyzer and every calibration module of the ids
// setting, and the maintainer scripts that reload them.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Assignment {
    std::string key, attribute, op, value;
};
using Rule = std::vector<Assignment>;

// One rule line as udev reads it: KEY[{attribute}] operator "value", separated by commas.
// Empty when a pair is malformed.
Rule parseRule(const std::string& line, std::string& fault) {
    static const std::regex pair(
        R"re(\s*([A-Z_]+)(\{([^}]*)\})?\s*(==|!=|\+=|-=|:=|=)\s*"([^"]*)"\s*(,|$))re");
    Rule rule;
    auto at = line.cbegin();
    std::smatch m;
    while (at != line.cend()) {
        if (!std::regex_search(at, line.cend(), m, pair, std::regex_constants::match_continuous)) {
            fault = "malformed at '" + std::string(at, line.cend()) + "'";
            return {};
        }
        rule.push_back({m[1], m[3], m[4], m[5]});
        at = m[0].second;
    }
    return rule;
}

const std::set<std::string> kMatchKeys = {"ACTION", "SUBSYSTEM", "ENV",    "ATTR",
                                          "ATTRS",  "KERNEL",    "DRIVER", "TAG"};
const std::set<std::string> kAssignKeys = {"ENV",  "TAG",   "GROUP",  "MODE",
                                           "GOTO", "LABEL", "IMPORT", "OWNER"};

std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

std::string run(const std::string& command, int& status) {
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), p))
        out += buffer.data();
    status = ::pclose(p);
    return out;
}

// udev's glob as the rules use it: '*' any run, '?' one character.
bool glob(const std::string& pattern, const std::string& text) {
    std::string re;
    for (char c : pattern)
        re += c == '*' ? std::string(".*") : c == '?' ? std::string(".") : std::string(1, c);
    return std::regex_match(text, std::regex(re));
}

struct Rules {
    Rules() {
        for (const std::string& line : lines(UDEV_RULES)) {
            const auto first = line.find_first_not_of(" \t");
            if (first == std::string::npos || line[first] == '#')
                continue;
            std::string fault;
            Rule r = parseRule(line, fault);
            if (r.empty())
                faults.push_back(line + ": " + fault);
            else
                rules.push_back(std::move(r));
        }
    }
    std::vector<Rule> rules;
    std::vector<std::string> faults;
};

bool has(const Rule& r, const std::string& key, const std::string& op, const std::string& value,
         const std::string& attribute = {}) {
    for (const Assignment& a : r)
        if (a.key == key && a.op == op && a.value == value && a.attribute == attribute)
            return true;
    return false;
}

// The rule grants the seat's user and the plugdev group read and write.
bool grantsAccess(const Rule& r) {
    return has(r, "TAG", "+=", "uaccess") && has(r, "GROUP", "=", "plugdev") &&
           has(r, "MODE", "=", "0660");
}

TEST(UdevRules, AreWellFormedUdevRules) {
    const Rules rules;
    EXPECT_TRUE(rules.faults.empty()) << rules.faults.front();
    ASSERT_FALSE(rules.rules.empty());
    std::set<std::string> labels, gotos;
    for (const Rule& r : rules.rules)
        for (const Assignment& a : r) {
            const bool match = a.op == "==" || a.op == "!=";
            EXPECT_TRUE(match ? kMatchKeys.count(a.key) : kAssignKeys.count(a.key))
                << a.key << a.op << " is no udev " << (match ? "match" : "assignment");
            if (a.key == "LABEL")
                labels.insert(a.value);
            if (a.key == "GOTO")
                gotos.insert(a.value);
        }
    for (const std::string& g : gotos)
        EXPECT_TRUE(labels.count(g)) << "GOTO " << g << " has no LABEL";
    // The seat rules (73-seat-late) turn the uaccess tag into an access list: ours come first.
    const std::string name = std::filesystem::path(UDEV_RULES).filename().string();
    EXPECT_LT(std::stoi(name.substr(0, name.find('-'))), 73) << name;

    // udev's own check, where the installed version offers it (udev 253 and later).
    int status = 0;
    run("udevadm verify --help", status);
    if (status == 0) {
        const std::string out = run(std::string("udevadm verify ") + UDEV_RULES, status);
        EXPECT_EQ(status, 0) << out;
    }
}

TEST(UdevRules, OpenEveryAnalyzerOfTheTestAndMeasurementClassToTheUser) {
    const Rules rules;
    const Rule* usbtmc = nullptr;
    for (const Rule& r : rules.rules)
        for (const Assignment& a : r)
            if (a.key == "ENV" && a.attribute == "ID_USB_INTERFACES" && a.op == "==" &&
                a.value != "")
                usbtmc = &r;
    ASSERT_NE(usbtmc, nullptr);
    EXPECT_TRUE(grantsAccess(*usbtmc));
    const std::string pattern = usbtmc->front().value;
    // The interface list udev's usb_id makes: class, subclass and protocol of each interface.
    EXPECT_TRUE(glob(pattern, ":fe0301:"));
    EXPECT_TRUE(glob(pattern, ":fe0300:"));
    EXPECT_TRUE(glob(pattern, ":080650:fe0301:"));
    EXPECT_FALSE(glob(pattern, ":fe0201:")) << "subclass 2 is not USBTMC";
    EXPECT_FALSE(glob(pattern, ":ff0301:"));
}

TEST(UdevRules, OpenEveryCalibrationModuleOfTheIdsSetting) {
    const Rules rules;
    std::stringstream setting(CALIBRATION_MODULE_IDS);
    std::string id;
    int ids = 0;
    while (std::getline(setting, id, ',')) {
        ++ids;
        const std::string vendor = id.substr(4, 4), product = id.substr(13, 4);
        bool found = false;
        for (const Rule& r : rules.rules)
            found = found || (has(r, "ATTR", "==", vendor, "idVendor") &&
                              has(r, "ATTR", "==", product, "idProduct") && grantsAccess(r));
        EXPECT_TRUE(found) << id;
    }
    EXPECT_EQ(ids, 3);
}

TEST(UdevRules, ThePackageReloadsThemWhenInstalledAndRemoved) {
    for (const char* script : {POSTINST, POSTRM}) {
        int status = 0;
        const std::string out = run(std::string("sh -n ") + script, status);
        EXPECT_EQ(status, 0) << script << ": " << out;
        std::ifstream in(script);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text.rfind("#!/bin/sh\n", 0), 0u) << script;
        EXPECT_NE(text.find("udevadm control --reload-rules"), std::string::npos) << script;
        const auto perms = std::filesystem::status(script).permissions();
        EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
    }
    std::ifstream in(POSTINST);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("udevadm trigger --subsystem-match=usb"), std::string::npos)
        << "devices plugged in before the install get the access too";
}

} // namespace
