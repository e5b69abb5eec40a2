/*
 * Gives the data-file tests a surrounding in which nothing waits for a user: questions are
 * answered by callbacks or queued replies, and what the code under test asks, shows or opens is
 * kept for the assertions. The fixture makes a temporary folder and registry store for its test,
 * then hands document, dialogs and actions to the commands through one context. Results go into
 * global data managers, which outlive a test, so the destructor empties them. A test usually
 * stores data and sets callbacks first, runs a command on the context, then inspects the records.
 */
#pragma once
// A document with the data-file commands, a scripted operator and file chooser, scripted
// dialogs, recorded channel commands, and results stored in the global data managers.

#include "app/datafiles/DataFiles.h"
#include "app/document/TamrixDoc.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/FileDialog.h"
#include "platform/ui/core/RegistryProfile.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace datafiles_test {

namespace op = velloran::op;
namespace reg = velloran::registry;
using namespace datafiles;

class ScriptedDialogs : public DataFileDialogs {
public:
    std::function<bool(PrnIncludeChoice&)> include = [](PrnIncludeChoice&) { return true; };
    std::function<bool(PrnOverwriteChoice&)> overwrite = [](PrnOverwriteChoice&) { return true; };
    std::function<bool(SaveDataOptions&)> options = [](SaveDataOptions&) { return true; };
    // Unlike the defaults above, which agree to whatever is offered, this one answers like a
    // cancel while the options are not acceptable, as they are when freshly constructed.
    std::function<bool(SaveSnPOptions&)> snp = [](SaveSnPOptions& o) { return o.CanAccept(); };
    // Reply to suppressible messages: true stands for a ticked box, after which the PRN reader
    // does not show its message again.
    bool tick = false;
    std::vector<std::string> shown;
    SaveDataOptions lastOptions;
    PrnOverwriteChoice lastOverwrite;

    bool AskPrnInclude(PrnIncludeChoice& c) override { return include(c); }
    bool AskPrnOverwrite(PrnOverwriteChoice& c) override {
        // Copied before the callback runs, so the record holds what the command offered and not
        // what the script then changed in c.
        lastOverwrite = c;
        return overwrite(c);
    }
    bool AskSaveDataOptions(SaveDataOptions& o) override {
        lastOptions = o;
        return options(o);
    }
    bool AskSnPOptions(SaveSnPOptions& o) override { return snp(o); }
    bool ShowSuppressible(const std::string& text, const std::string& caption) override {
        shown.push_back(caption + ": " + text);
        return tick;
    }
};

class RecordingActions : public DataFileActions {
public:
    struct Opened {
        CMyTrace record;
        bool useTitle = false;
        std::string title;
        bool useSubtitle = false;
        std::string subtitle;
        std::string label;
    };
    std::vector<Opened> opened;
    std::vector<std::pair<std::string, std::vector<double>>> imported; // name, frequencies
    void OpenDataFile(const CMyTrace& record, bool useTitle, const std::string& title,
                      bool useSubtitle, const std::string& subtitle,
                      const std::string& label) override {
        opened.push_back({record, useTitle, title, useSubtitle, subtitle, label});
    }
    void ImportSnP(const std::string& name, const CSnPData& data) override {
        // Iterating the set yields its frequencies, so the S-parameter values are not recorded
        // here; tests that check values call ReadTouchstoneForImport directly.
        imported.emplace_back(name, std::vector<double>(data.begin(), data.end()));
    }
};

class DataFixture : public ::testing::Test {
protected:
    DataFixture()
        : dir(MakeDir()), store(dir / "registry.txt"),
          profile(reg::Profile("Corvane\\Velloran", "Vudo", store)), useOp(oper), useFiles(files),
          doc(profile, store, headless) {
        // The context holds addresses of members of this fixture, so it must not be used after the
        // fixture is gone.
        context.document = &doc;
        context.dialogs = &dialogs;
        context.actions = &actions;
    }
    ~DataFixture() override {
        // Results left in the global managers would turn up in the next test of the same process,
        // and some tests expect a channel without any.
        GetActiveMeasMgr()->RemoveAll();
        GetDataContainerArray()->DeleteAll();
        std::error_code ec;
        // With ec a failed delete is reported instead of thrown; an exception leaving a destructor
        // would end the whole run.
        std::filesystem::remove_all(dir, ec);
    }
    static std::filesystem::path MakeDir() {
        std::random_device rd;
        // Two random numbers in the name keep test processes that run side by side out of each
        // other's folder.
        auto d = std::filesystem::temp_directory_path() /
                 ("velloran-data-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(d);
        return d;
    }
    static std::string ReadFile(const std::filesystem::path& path) {
        // Binary mode keeps line ends as they were written, which the checks for \r\r\n depend on.
        // A file that cannot be opened yields an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    // Results (e', e'') and (u', u'') of a channel on f.
    CDataContainer& StoreResults(int channel, const std::vector<double>& f,
                                 const std::vector<CComplex>& e, const std::vector<CComplex>& u,
                                 std::int64_t time = 1'700'000'000) {
        // The lengths of f, e and u are not compared here; callers pass one value per frequency.
        CDataContainer& c = *GetActiveMeasMgr()->GetContainer(8, CMeasDataId(channel, 0));
        c.SetFrequencies(f);
        c.SetData(CDataContainer::kPermittivityKey, e);
        c.SetData(CDataContainer::kPermeabilityKey, u);
        c.timeStamp = time;
        c.valid = true;
        return c;
    }
    // A measured S-parameter set (data type 21-24) of a channel.
    void StoreMeasured(int channel, int type, const std::vector<double>& f,
                       const std::vector<CComplex>& values) {
        CDataContainer& c = *GetActiveMeasMgr()->GetContainer(type, CMeasDataId(channel, 5));
        c.SetFrequencies(f);
        // The type number serves twice: it selects the container and is also the key of the values
        // inside it.
        c.SetData(static_cast<std::uint16_t>(type), values);
        c.timeStamp = 1'700'000'000;
        c.valid = true;
    }

    // Declaration order matters, since members are constructed in it: dir before the store's file
    // path is formed, store before profile, and both of them and headless before doc. The scoped
    // operator and chooser likewise follow the objects they refer to.
    std::filesystem::path dir;
    reg::Store store;
    velloran::ui::RegistryProfile profile;
    op::ScriptedOperator oper;
    op::ScopedOperator useOp;
    velloran::ui::ScriptedFileChooser files;
    velloran::ui::ScopedFileChooser useFiles;
    NoDocumentHost headless;
    CTamrixDoc doc;
    ScriptedDialogs dialogs;
    RecordingActions actions;
    DataFileContext context;
};

} // namespace datafiles_test
