#pragma once
// A transmission-line document with the setup files installed, a scripted operator, a
// settings store in a fresh folder and a host that records what it is asked.

#include "app/document/TamrixDoc.h"
#include "app/setupfile/SetupFiles.h"
#include "app/setupfile/SetupViewArchive.h"
#include "model/archive/Archive.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/RegistryProfile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace setupfile_test {

namespace op = velloran::op;
namespace reg = velloran::registry;

// Flags are logged as digits in the order of the parameters: a forced limit test without a reload
// is "limit-test 10".
class RecordingHost : public NoDocumentHost {
public:
    std::vector<std::string> log;
    void RefreshTraceData(bool rebuild) override {
        log.push_back(std::string("trace-data ") + (rebuild ? "1" : "0"));
    }
    void RefreshLimitTest(bool force, bool reload) override {
        log.push_back(std::string("limit-test ") + (force ? "1" : "0") + (reload ? "1" : "0"));
    }
};

// A view whose section is a counted text; it records what it was asked.
class TextView : public SetupViewArchive {
public:
    std::string text = "view";
    std::vector<std::string> log;
    bool HasView() const override { return true; }
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            // The number goes before the text because loading checks it first, with ReadSchema,
            // and only then reads the string. Both branches must keep the same order.
            ar.WriteInt32(7);
            ar.WriteString(text);
            return;
        }
        ar.ReadSchema({7});
        text = ar.ReadString();
        log.push_back("load " + text);
    }
    void ResetView() override { log.push_back("reset"); }
    void ConvertLegacyTraces(CTamrixDoc& doc) override {
        // The chart title in the entry shows what the document already held when the conversion
        // was asked for.
        log.push_back("convert " + doc.chartTitle);
    }
};

class DocFixture : public ::testing::Test {
protected:
    DocFixture()
        : dir(MakeDir()), store(dir / "registry.txt"),
          profile(reg::Profile("Corvane\\Velloran", "Vudo", store)), useOp(oper) {}
    // The documents go first, while the store, profile, operator and host they use still exist,
    // and before the folder is deleted.
    ~DocFixture() override {
        docs.clear();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Static because the constructor calls it to initialise dir, before the other members exist.
    // Two random numbers in the name keep fixtures apart, even in parallel runs.
    static std::filesystem::path MakeDir() {
        std::random_device rd;
        auto d = std::filesystem::temp_directory_path() /
                 ("velloran-setup-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(d);
        return d;
    }

    // The reference stays good when more documents are made: the vector may move its pointers, but
    // not the documents they own.
    CTamrixDoc& MakeDoc(SetupViewArchive* view = nullptr) {
        docs.push_back(std::make_unique<CTamrixDoc>(profile, store, host));
        CTamrixDoc& d = *docs.back();
        d.SetDocumentsFolder(dir / "Documents");
        setupfile::Install(d, view);
        return d;
    }

    void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // A file that cannot be opened reads as an empty string, so a test that must tell a missing
    // file from an empty one has to check that it exists.
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Members are initialised in this order whatever the constructor lists: the folder before the
    // store in it, the store before the profile on it, and the operator before the scope that uses
    // it.
    std::filesystem::path dir;
    reg::Store store;
    velloran::ui::RegistryProfile profile;
    op::ScriptedOperator oper;
    op::ScopedOperator useOp;
    RecordingHost host;
    std::vector<std::unique_ptr<CTamrixDoc>> docs;
};

} // namespace setupfile_test
